import { useState } from 'react';
import { as_text } from '../lib/json_record';

export type AvatarSize = 'xs' | 'sm' | 'md' | 'lg';

const SIZE_CLASSES: Record<AvatarSize, { avatar: string; badge: string }> = {
  xs: { avatar: 'w-6 h-6', badge: 'w-3 h-3 text-[8px] -bottom-0.5 -right-0.5' },
  sm: { avatar: 'w-8 h-8', badge: 'w-3.5 h-3.5 text-[9px] -bottom-0.5 -right-0.5' },
  md: { avatar: 'w-10 h-10', badge: 'w-4 h-4 text-[10px] -bottom-1 -right-1' },
  lg: { avatar: 'w-12 h-12', badge: 'w-5 h-5 text-xs -bottom-1 -right-1' },
};

export interface FriendAvatarProps {
  src?: string;
  name: string;
  ringColorHex?: string;
  emoji?: string;
  size?: AvatarSize;
  isSpeaking?: boolean;
  className?: string;
}

export function avatar_initial(name: unknown): string {
  const first = Array.from(as_text(name))[0];
  return first === undefined ? '?' : first.toUpperCase();
}

export function FriendAvatar({
  src,
  name,
  ringColorHex = '#57F287',
  emoji = '\u2600\uFE0F',
  size = 'md',
  isSpeaking = false,
  className = '',
}: FriendAvatarProps) {
  // Photos live on an outside host; offline, or when the host is gone, the initial stands in.
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const classes = SIZE_CLASSES[size] ?? SIZE_CLASSES.md;
  const glow = isSpeaking
    ? `0 0 16px ${ringColorHex}, 0 0 24px rgba(56, 189, 248, 0.4)`
    : `0 0 10px ${ringColorHex}44`;
  const showPhoto = Boolean(src) && src !== failedSrc;
  return (
    <div className={`relative inline-block ${className}`}>
      <div
        className={`${classes.avatar} rounded-full p-[2px] transition-all duration-300 relative`}
        style={{ boxShadow: glow }}
      >
        {showPhoto ? (
          <img
            src={src}
            alt={name}
            className="w-full h-full rounded-full object-cover border-2"
            style={{ borderColor: ringColorHex }}
            onError={() => setFailedSrc(src ?? null)}
          />
        ) : (
          <div
            className="w-full h-full rounded-full flex items-center justify-center font-bold text-xs bg-slate-700 text-slate-200 border-2"
            style={{ borderColor: ringColorHex }}
          >
            {avatar_initial(name)}
          </div>
        )}
      </div>
      <div
        className={`absolute ${classes.badge} rounded-full flex items-center justify-center border border-black shadow-md`}
        style={{ backgroundColor: ringColorHex }}
        title={`Circadian state: ${emoji}`}
      >
        {emoji}
      </div>
    </div>
  );
}
