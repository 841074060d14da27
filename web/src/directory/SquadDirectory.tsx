import { Plus, Search, Users } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { present_outcome } from '../lib/present_outcome';
import { useInFlight } from '../lib/use_in_flight';
import { FRIEND_CREATE_FAILED, create_friend, delete_friend } from '../net/rest_client';
import type { FriendView } from '../time/friend_view';
import { AddFriendDialog, type FriendForm, INITIAL_FRIEND_FORM } from './AddFriendDialog';
import { type CardFocus, FriendGrid, type KeptRemovalNotice } from './FriendGrid';
import { MilestoneBanner } from './MilestoneBanner';
import { type RosterFilter, load_roster, visible_friends } from './roster';
import { open_usage_milestone, record_milestone_dismissal } from './usage_session';

export interface SquadDirectoryProps {
  userId: string;
}

const FILTER_BASE = 'px-3 py-1 rounded-lg font-medium transition-all';
const FILTER_IDLE = 'text-slate-400 hover:text-white';
const FILTER_CHOSEN: Record<RosterFilter, string> = {
  all: 'bg-gradient-to-r from-[#5865F2] to-[#38BDF8] text-white shadow',
  awake: 'bg-emerald-600 text-white',
  sleeping: 'bg-indigo-600 text-white',
};

/** The server's text, else the call's own: a request that could not be made carries only the engine's words. */
function add_failure_text(error: unknown): string {
  return error instanceof Error && !(error instanceof TypeError) && error.message !== '' ? error.message : FRIEND_CREATE_FAILED;
}

/** The friend after `friendId` in `shown`, else the one before. */
function neighbour_of(shown: readonly FriendView[], friendId: string): string | undefined {
  const at = shown.findIndex((friend) => friend.friendId === friendId);
  return at < 0 ? undefined : (shown[at + 1] ?? shown[at - 1])?.friendId;
}

function open_patronage(tier: string): void {
  window.alert(`Opening voluntary patronage for ${tier || 'coffee_tip'} tier!`);
}

export function SquadDirectory({ userId }: SquadDirectoryProps) {
  const [friends, setFriends] = useState<FriendView[]>([]);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<RosterFilter>('all');
  const [dialogOpen, setDialogOpen] = useState(false);
  const [form, setForm] = useState<FriendForm>(INITIAL_FRIEND_FORM);
  // Counted once per opening of the tab, before the first paint, so the banner never pops in late.
  const [milestone, setMilestone] = useState(() => open_usage_milestone());
  // The friend whose removal left its card, and why; the user's next step puts the notice away.
  const [keptRemoval, setKeptRemoval] = useState<KeptRemovalNotice | null>(null);
  const [addError, setAddError] = useState<string | null>(null);
  // Why an add failed belongs to the dialog it was made in: every closing (Cancel, Escape, a success)
  // takes the words along, also those of a submit still on its way; the typed values stay.
  const dialogClosings = useRef(0);
  const adding = useInFlight();

  const close_dialog = () => {
    dialogClosings.current += 1;
    setAddError(null);
    setDialogOpen(false);
  };

  // Where the focus goes after a press: a card's control, which the grid brings before the user (the
  // card of a friend just added, or the neighbour of one removed), or one of the directory's own.
  const [cardFocus, setCardFocus] = useState<CardFocus | null>(null);
  const [ownFocus, setOwnFocus] = useState<{ control: HTMLElement } | null>(null);
  useLayoutEffect(() => (ownFocus ? present_outcome(ownFocus.control) : undefined), [ownFocus]);
  const addButton = useRef<HTMLButtonElement>(null);
  const firstFilter = useRef<HTMLButtonElement>(null);
  const banner = useRef<HTMLElement>(null);

  useEffect(() => {
    let current = true;
    load_roster(userId).then((list) => {
      if (current) setFriends(list);
    });
    return () => {
      current = false;
    };
  }, [userId]);

  const dismiss_milestone = () => {
    if (!milestone) return;
    record_milestone_dismissal(milestone.milestoneId);
    // The control pressed goes with the banner: the focus goes on to what follows it, a filter rather
    // than the search field, which would raise a phone's keyboard.
    if (banner.current?.contains(document.activeElement) && firstFilter.current) setOwnFocus({ control: firstFilter.current });
    setMilestone(null);
  };

  const add_friend = async () => {
    // The number fields are required; this only guards a submission that skipped the form's checks.
    if (!form.name || !Number.isInteger(form.birthMonth) || !Number.isInteger(form.birthDay)) return;
    const closings = dialogClosings.current;
    const added = await adding.run(async () => {
      setAddError(null);
      try {
        await create_friend({
          ownerUserId: userId,
          friendName: form.name,
          cityName: form.cityName,
          birthMonth: form.birthMonth,
          birthDay: form.birthDay,
        });
        return true;
      } catch (error) {
        console.error('Squad directory: adding a friend failed', error);
        if (dialogClosings.current === closings) setAddError(add_failure_text(error));
        return false;
      }
    });
    if (!added) return;
    close_dialog();
    setForm(INITIAL_FRIEND_FORM);
    // The server's list is the truth; the new friend is the one it did not hold before.
    const known = new Set(friends.map((friend) => friend.friendId));
    const list = await load_roster(userId);
    setFriends(list);
    const added_friend = list.find((friend) => !known.has(friend.friendId));
    if (added_friend) setCardFocus({ friendId: added_friend.friendId, control: 'card' });
  };

  const remove_friend = async (friendId: string) => {
    setKeptRemoval(null);
    const outcome = await delete_friend(friendId, userId);
    if (outcome === 'removed') {
      // A focus still in the card would go with it: it goes on to the next card's remove button, else
      // the previous card's, else to Add Friend. A focus the user took elsewhere meanwhile stays.
      if (document.activeElement?.closest<HTMLElement>('[data-friend-id]')?.dataset.friendId === friendId) {
        const neighbour = neighbour_of(lastShown.current, friendId);
        if (neighbour !== undefined) setCardFocus({ friendId: neighbour, control: 'remove' });
        else if (addButton.current) setOwnFocus({ control: addButton.current });
      }
      setFriends((list) => list.filter((friend) => friend.friendId !== friendId));
      return;
    }
    // Dropping the card anyway would look done, and the friend would be back on the next load.
    console.warn(`Squad directory: removing ${friendId} came to "${outcome}"; the card stays`);
    setKeptRemoval({ friendId, outcome });
  };

  const shown = visible_friends(friends, search, filter);
  // The cards as last drawn: a removal's answer finds the card's neighbours there.
  const lastShown = useRef<readonly FriendView[]>([]);
  useLayoutEffect(() => {
    lastShown.current = shown;
  });
  const filters: Array<[RosterFilter, string]> = [
    ['all', `All (${friends.length})`],
    ['awake', 'Awake ☀️'],
    ['sleeping', 'Sleeping 🌙'],
  ];

  return (
    <div className="max-w-6xl mx-auto py-8 px-4 space-y-6">
      <div className="flex items-center justify-between gap-4">
        <div className="flex items-center space-x-3">
          <Users className="w-7 h-7 text-violet-400" aria-hidden="true" />
          <div>
            <h2 className="text-2xl font-bold text-white">Friends &amp; Timezones Roster</h2>
            <p className="text-xs text-slate-400 mt-1">Real-time IANA timezone conversions &amp; birthday radar countdowns</p>
          </div>
        </div>
        <button
          ref={addButton}
          type="button"
          onClick={() => {
            setKeptRemoval(null);
            setDialogOpen(true);
          }}
          className="inline-flex items-center space-x-2 px-4 py-2.5 rounded-xl bg-gradient-to-r from-[#5865F2] to-[#38BDF8] hover:opacity-95 text-white text-xs font-bold shadow-lg shadow-sky-500/25 border border-white/15 transition-all"
        >
          <Plus className="w-4 h-4" aria-hidden="true" />
          <span>Add Friend</span>
        </button>
      </div>

      {milestone && <MilestoneBanner ref={banner} milestone={milestone} onDismiss={dismiss_milestone} onOpenPatronage={open_patronage} />}

      <div className="flex flex-col sm:flex-row gap-3 sm:items-center justify-between">
        <div className="relative flex-1 max-w-md">
          <Search className="absolute left-3 top-1/2 -translate-y-1/2 w-4 h-4 text-slate-500" aria-hidden="true" />
          <input
            type="text"
            value={search}
            onChange={(event) => {
              setKeptRemoval(null);
              setSearch(event.target.value);
            }}
            placeholder="Search by name or city..."
            className="w-full pl-10 pr-4 py-2 rounded-xl bg-black/40 border border-white/10 text-white placeholder-slate-500 text-xs focus:outline-none focus:border-sky-500"
          />
        </div>
        <div className="flex items-center space-x-1 p-1 rounded-xl bg-black/40 border border-white/10 text-xs">
          {filters.map(([id, label]) => (
            <button
              key={id}
              ref={id === 'all' ? firstFilter : undefined}
              type="button"
              aria-pressed={filter === id}
              onClick={() => {
                setKeptRemoval(null);
                setFilter(id);
              }}
              className={`${FILTER_BASE} ${filter === id ? FILTER_CHOSEN[id] : FILTER_IDLE}`}
            >
              {label}
            </button>
          ))}
        </div>
      </div>

      <FriendGrid friends={shown} onRemove={remove_friend} keptRemoval={keptRemoval} focusCard={cardFocus} />

      {dialogOpen && (
        <AddFriendDialog
          form={form}
          onFormChange={setForm}
          errorText={addError}
          onCancel={close_dialog}
          onSubmit={add_friend}
        />
      )}
    </div>
  );
}
