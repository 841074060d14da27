import { useState } from 'react';
import { avatar_initial } from '../hud/FriendAvatar';

/** The profile photo with a dot in the friend's circadian colour; offline, the initial stands in. */
export function ClaimAvatar({ src, name, ringColorHex }: { src: string; name: string; ringColorHex: string }) {
  const [failed, setFailed] = useState(false);
  return (
    <div className="relative shrink-0 w-12 h-12">
      {failed ? (
        <div
          className="w-full h-full rounded-full flex items-center justify-center font-bold text-sm bg-slate-700 text-slate-200 border-2 border-white/10"
          data-testid="claim-avatar-initial"
        >
          {avatar_initial(name)}
        </div>
      ) : (
        <img
          src={src}
          alt="Discord Avatar"
          className="w-full h-full rounded-full object-cover border-2 border-white/10"
          onError={() => setFailed(true)}
        />
      )}
      <span
        className="absolute -bottom-0.5 -right-0.5 w-3.5 h-3.5 rounded-full border-2 border-[#161b26] transition-colors duration-1000"
        style={{ backgroundColor: ringColorHex }}
      />
    </div>
  );
}
