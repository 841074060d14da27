import type { FriendView } from '../time/friend_view';
import { BirthdayBadge } from './BirthdayBadge';
import { CountdownChip } from './CountdownChip';
import { FriendAvatar } from './FriendAvatar';
import { shown_identity } from './hud_modes';

export interface FriendRowProps {
  friend: FriendView;
  rowClass: string;
  streamerMode: boolean;
  /** Set when the header is hidden: the glance countdown then stands in every row. */
  countdownSeconds?: number;
  onExtendCountdown?: () => void;
}

export function CompactFriendRow({ friend, rowClass, streamerMode, countdownSeconds, onExtendCountdown }: FriendRowProps) {
  const shown = shown_identity(friend.friendId, friend.name, friend.cityName, streamerMode);
  const info = friend.circadianInfo;
  return (
    <div
      className={`group px-2.5 py-1.5 rounded-lg border transition-all flex items-center justify-between text-xs ${rowClass}`}
      data-testid="hud-friend"
    >
      <div className="flex items-center space-x-2 min-w-0">
        <FriendAvatar src={friend.avatarUrl} name={shown.name} ringColorHex={info?.ringColorHex} emoji={info?.emoji} size="xs" />
        <span className="truncate">
          <span className="font-semibold text-white mr-1.5">{shown.name}</span>
          <span className="text-[10px] text-slate-400">· {shown.city}</span>
        </span>
      </div>
      <div className="flex items-center space-x-1.5 shrink-0 pl-2">
        {countdownSeconds !== undefined && (
          <CountdownChip seconds={countdownSeconds} onExtend={onExtendCountdown} placement="row" />
        )}
        <span>{info?.emoji}</span>
        <span className="font-mono font-bold text-white tabular-nums">{friend.formattedLocalTime}</span>
        <span className="font-mono text-[10px] text-slate-400">{friend.formattedOffset}</span>
        {friend.birthday?.badgeLabel && !streamerMode && (
          <span className="text-[10px] text-rose-300 bg-rose-500/20 px-1 py-0.2 rounded font-bold" title={friend.birthday.badgeLabel}>
            🎂
          </span>
        )}
      </div>
    </div>
  );
}

export function DetailedFriendCard({ friend, rowClass, streamerMode, countdownSeconds, onExtendCountdown }: FriendRowProps) {
  const shown = shown_identity(friend.friendId, friend.name, friend.cityName, streamerMode);
  const info = friend.circadianInfo;
  const birthday = friend.birthday;
  return (
    <div className={`group p-2.5 rounded-xl border transition-all shadow-sm space-y-1.5 ${rowClass}`} data-testid="hud-friend">
      <div className="flex items-start justify-between gap-2">
        <div className="flex items-center space-x-2 min-w-0">
          <FriendAvatar src={friend.avatarUrl} name={shown.name} ringColorHex={info?.ringColorHex} emoji={info?.emoji} size="sm" />
          <div className="min-w-0">
            <div className="flex items-baseline space-x-1 min-w-0">
              <span className="text-xs font-bold text-white truncate">{shown.name}</span>
              <span className="text-[10px] text-slate-400 truncate">· {shown.city}</span>
            </div>
            <div className="text-[10px] text-slate-300">
              <span className="mr-1">{info?.emoji}</span>
              {info?.label}
            </div>
          </div>
        </div>
        <div className="flex flex-col items-end shrink-0 space-y-1">
          <div className="flex items-center space-x-1.5">
            {countdownSeconds !== undefined && (
              <CountdownChip seconds={countdownSeconds} onExtend={onExtendCountdown} placement="card" />
            )}
            <span className="font-mono font-bold text-sm text-white tabular-nums">{friend.formattedLocalTime}</span>
            <span className="font-mono text-[10px] text-slate-400">{friend.formattedOffset}</span>
          </div>
          {birthday?.badgeLabel && !streamerMode && (
            <BirthdayBadge badgeLabel={birthday.badgeLabel} month={birthday.month} day={birthday.day} />
          )}
        </div>
      </div>
      <div className="pt-1.5 border-t border-white/5 text-[10px] text-slate-400 truncate">{info?.statusSummary}</div>
    </div>
  );
}
