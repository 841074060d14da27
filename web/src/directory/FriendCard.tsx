import type { Ref } from 'react';
import { Cake, MapPin, Trash } from 'lucide-react';
import { BirthdayBadge } from '../hud/BirthdayBadge';
import { FriendAvatar } from '../hud/FriendAvatar';
import type { RemovalOutcome } from '../net/rest_client';
import type { FriendView } from '../time/friend_view';

/** How a removal that left the card ended. */
export type KeptRemoval = Exclude<RemovalOutcome, 'removed'>;

const KEPT_REMOVAL_TEXT: Record<KeptRemoval, string> = {
  kept: 'The server kept this friend. Try again later.',
  unreached: 'The server could not be reached. Try again later.',
  // No request went out, so the words claim nothing of the server; and trying again would end the same way.
  unsendable: 'This friend cannot be removed.',
};

const REMOVE_TITLE = 'Remove friend';

/** The card's remove button, for the focus that a neighbouring card's removal hands on. */
export function remove_button_of(card: HTMLElement): HTMLElement | null {
  return card.querySelector<HTMLElement>(`button[title="${REMOVE_TITLE}"]`);
}

export interface FriendCardProps {
  friend: FriendView;
  onRemove: (friendId: string) => void;
  /** The last removal of this friend did not take it away: the card stays and says why. */
  keptRemoval?: KeptRemoval | null;
  /** Takes the element of the words why, once shown. */
  keptRemovalRef?: Ref<HTMLParagraphElement>;
}

export function FriendCard({ friend, onRemove, keptRemoval = null, keptRemovalRef }: FriendCardProps) {
  const { circadianInfo, birthday } = friend;
  return (
    <div
      className="glass-panel p-5 rounded-2xl hover:border-white/20 transition-all flex flex-col justify-between group"
      tabIndex={-1}
      data-testid="friend-card"
      data-friend-id={friend.friendId}
    >
      {/* However long a name, it stays inside the card and the remove button beside it. */}
      <div className="flex items-start justify-between gap-2">
        <div className="flex items-center space-x-3 min-w-0">
          <FriendAvatar
            src={friend.avatarUrl}
            name={friend.name}
            ringColorHex={circadianInfo.ringColorHex}
            emoji={circadianInfo.emoji}
            size="md"
          />
          <div className="min-w-0">
            <div className="font-bold text-white text-sm truncate" title={friend.name}>
              {friend.name}
            </div>
            <div className="flex items-center space-x-1 text-slate-400 text-xs">
              <MapPin className="w-3 h-3 shrink-0" aria-hidden="true" />
              <span className="truncate" title={friend.cityName}>
                {friend.cityName}
              </span>
            </div>
          </div>
        </div>
        <button
          type="button"
          title={REMOVE_TITLE}
          onClick={() => onRemove(friend.friendId)}
          className="text-slate-500 hover:text-rose-400 p-1 transition-colors shrink-0"
        >
          <Trash className="w-4 h-4" aria-hidden="true" />
        </button>
      </div>
      {keptRemoval && (
        <p ref={keptRemovalRef} role="alert" tabIndex={-1} className="mt-2 text-[11px] text-rose-300">
          {KEPT_REMOVAL_TEXT[keptRemoval]}
        </p>
      )}

      <div className="bg-black/40 p-3 rounded-xl border border-white/5 my-3 flex items-center justify-between">
        <div>
          <span className="text-[10px] text-slate-400 uppercase font-mono block">Current Local Time</span>
          <span
            className="text-lg font-mono font-bold tracking-tight tabular-nums"
            style={{ color: circadianInfo.ringColorHex }}
          >
            {friend.formattedLocalTime}
          </span>
        </div>
        <div className="text-right">
          <span className="text-xs font-mono text-slate-300 font-semibold tabular-nums">{friend.formattedOffset}</span>
          <span className="text-[10px] text-slate-400 block">{circadianInfo.label}</span>
        </div>
      </div>

      <div className="pt-2 border-t border-white/5 flex items-center justify-between text-xs text-slate-400">
        <div className="flex items-center space-x-1.5">
          <Cake className="w-3.5 h-3.5 text-amber-400" aria-hidden="true" />
          <span className="font-mono tabular-nums">
            {birthday.month}/{birthday.day}
          </span>
        </div>
        {birthday.badgeLabel ? (
          <BirthdayBadge badgeLabel={birthday.badgeLabel} month={birthday.month} day={birthday.day} />
        ) : (
          <span className="text-[10px] text-slate-500 font-mono tabular-nums">{birthday.daysUntilBirthday}d left</span>
        )}
      </div>
    </div>
  );
}
