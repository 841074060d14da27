import {
  Bell,
  Calendar,
  CircleQuestionMark,
  Clock,
  Gift,
  Hash,
  Inbox,
  LayoutGrid,
  Pin,
  Plus,
  Search,
  Smile,
  Sparkles,
  StickyNote,
  Users,

} from 'lucide-react';
import { type RefObject, useEffect, useRef } from 'react';
import { BirthdayBadge } from '../hud/BirthdayBadge';
import { FriendAvatar } from '../hud/FriendAvatar';
import { useSidewaysScroll } from '../lib/use_sideways_scroll';
import { LOCAL_USER, MOCK_MESSAGES, TEXT_CHANNEL } from './demo_content';
import type { FriendSlots } from './friend_slots';
import type { SimulationState } from './simulation_state';
import { dim, slot_identity } from './spotlight';
import { TimeDisplay } from './TimeDisplay';
import { useFittedPopup, useTakesFocus } from './use_fitted_popup';
import type { SimulationActions } from './use_simulation';

interface AreaProps {
  state: SimulationState;
  actions: SimulationActions;
  slots: FriendSlots;
  brandName: string;
}

const OVERLAP_SENTENCE = '. Best overlap window begins tomorrow at 9:00 AM JST (5:00 PM PDT).';

function GlanceExchange({ state, actions, slots, brandName }: AreaProps) {
  const zev = slots[0];
  const shown = slot_identity(zev, 0, state.streamerMode);
  const info = zev.circadianInfo;
  return (
    <div className="px-4 pt-3 pb-2" data-testid="glance-exchange">
      {state.contextMode === 'one_on_one_zev' && (
        <div className="mb-3 flex items-center justify-between rounded-lg border border-sky-500/30 bg-sky-500/10 px-3 py-2 text-xs text-sky-100">
          <span className="flex items-center">
            <Clock className="w-3.5 h-3.5 mr-1.5 text-sky-400 animate-pulse" aria-hidden="true" />
            <span>
              <b>1:1 Ephemeral Glance Active:</b> Web HUD displays <b>only Zev</b>. Countdown: {state.countdown}s
            </span>
          </span>
          <span className="flex items-center space-x-1.5 shrink-0 ml-2">
            <button type="button" onClick={actions.extend_countdown} className="px-2 py-0.5 rounded bg-sky-500/25 font-bold hover:bg-sky-500/40">
              +3m
            </button>
            <button type="button" onClick={actions.go_idle} className="px-2 py-0.5 rounded bg-white/10 hover:bg-white/20">
              Dismiss
            </button>
          </span>
        </div>
      )}
      <div className="flex items-start space-x-3">
        <span className="w-10 h-10 shrink-0 rounded-full bg-[#5865F2] flex items-center justify-center text-xs font-bold text-white">
          {LOCAL_USER.initials}
        </span>
        <div>
          <div className="text-sm">
            <span className="font-semibold text-white mr-2">{LOCAL_USER.name}</span>
            <span className="text-[11px] text-slate-500">Today at 6:14 PM</span>
          </div>
          <div className="text-sm text-[#DBDEE1]">
            /when user:{' '}
            <button
              type="button"
              title="Click to refresh 1:1 glance with Zev"
              onClick={actions.start_glance}
              className="px-1 rounded bg-[#5865F2]/30 text-[#C9CDFB] hover:underline"
            >
              @Zev
            </button>
          </div>
        </div>
      </div>
      <div className="ml-5 mt-2 pl-4 border-l-2 border-[#5865F2]">
        <div className="flex items-center space-x-2 text-sm">
          <span className="w-6 h-6 rounded-full bg-gradient-to-tr from-[#5865F2] to-[#38BDF8] flex items-center justify-center">
            <Sparkles className="w-3.5 h-3.5 text-white" aria-hidden="true" />
          </span>
          <span className="font-semibold text-white">{brandName}</span>
          <span className="px-1 rounded bg-[#5865F2] text-[9px] font-bold text-white">APP</span>
          <span className="text-[11px] text-slate-500">Today at 6:14 PM · Only you can see this</span>
        </div>
        <div className="mt-2 max-w-md rounded-xl border border-white/10 bg-[#2B2D31] p-3 space-y-2" data-testid="reply-card">
          <div className="flex items-start justify-between">
            <div className="flex items-center space-x-3 min-w-0">
              <FriendAvatar src={zev.avatarUrl} name={shown.name} ringColorHex={info?.ringColorHex} emoji={info?.emoji} size="md" />
              <div className="min-w-0">
                <div className="text-sm font-bold text-white truncate">
                  {shown.name}{' '}
                  <span className="font-normal text-xs text-slate-400">
                    ({shown.city}, {zev.formattedOffset})
                  </span>
                </div>
                <div className="text-xs text-slate-300">
                  {info?.emoji} {info?.label}
                </div>
              </div>
            </div>
            <div className="flex flex-col items-end space-y-1 shrink-0 ml-2">
              <TimeDisplay timeStr={zev.formattedLocalTime} offsetStr={zev.formattedOffset} ringColorHex={info?.ringColorHex} size="md" />
              {zev.birthday?.badgeLabel && !state.streamerMode && (
                <BirthdayBadge badgeLabel={zev.birthday.badgeLabel} month={zev.birthday.month} day={zev.birthday.day} />
              )}
            </div>
          </div>
          <div className="flex items-start rounded-lg bg-white/5 px-2.5 py-2 text-xs text-slate-300">
            <Clock className="w-3.5 h-3.5 mr-1.5 mt-0.5 shrink-0 text-sky-400" aria-hidden="true" />
            <span>
              <b className="text-white">Circadian Recommendation:</b> {info?.statusSummary}
              {OVERLAP_SENTENCE}
            </span>
          </div>
          <button
            type="button"
            onClick={actions.start_glance}
            className="flex items-center space-x-1.5 px-3 py-1.5 rounded-lg bg-[#5865F2] hover:bg-[#4752C4] text-xs font-semibold text-white"
          >
            <Calendar className="w-3.5 h-3.5" aria-hidden="true" />
            <span>Check Overlap Matrix</span>
          </button>
        </div>
      </div>
    </div>
  );
}

/** The imitation's part of the window, which the pop-ups keep to, and the box each one hangs from. */
interface PopupProps extends Pick<AreaProps, 'actions' | 'brandName'> {
  area: RefObject<HTMLDivElement | null>;
  anchor: RefObject<HTMLDivElement | null>;
}

// The pop-ups float above the docked HUD (z-50) and below the control bar's own menu (z-[60]).
const POPUP = 'fixed z-[55] overflow-y-auto overflow-x-hidden overscroll-contain custom-scrollbar outline-none';
const GAP = 8;
const INSET = 16;

function ContextMenu({ actions, brandName, area }: Omit<PopupProps, 'anchor'>) {
  // At the top right of the message area.
  const menu = useFittedPopup(area, area, (box, width) => ({ left: box.right - INSET - width, top: box.top + 56 }));
  useTakesFocus(menu);
  return (
    <div
      ref={menu}
      tabIndex={-1}
      className={`${POPUP} w-64 rounded-lg border border-white/10 bg-[#111214] p-1.5 shadow-2xl text-sm`}
      role="menu"
      aria-label="User Actions: @Zev"
    >
      <div className="flex items-center justify-between px-2 py-1 text-xs font-bold text-slate-300">
        <span>User Actions: @Zev</span>
        <button type="button" title="Close" onClick={() => actions.close('contextMenuOpen')} className="px-1 rounded hover:bg-white/10">
          ✕
        </button>
      </div>
      {['Profile', 'Mention', 'Direct Message', 'Call'].map((entry) => (
        <div key={entry} className="px-2 py-1.5 rounded text-slate-300">
          {entry}
        </div>
      ))}
      <div className="my-1 border-t border-white/10" />
      <div className="px-2 py-1 text-[11px] font-bold uppercase text-slate-500">Apps ▶ {brandName}</div>
      <button
        type="button"
        role="menuitem"
        onClick={() => {
          actions.start_glance();
          actions.close('contextMenuOpen');
        }}
        className="w-full flex items-center justify-between px-2 py-1.5 rounded text-left text-slate-100 hover:bg-[#5865F2]"
      >
        <span className="flex items-center">
          <Sparkles className="w-3.5 h-3.5 mr-1.5 text-sky-300" aria-hidden="true" />
          Check Local Time &amp; Daylight
        </span>
        <span className="text-[10px] font-mono text-slate-400">/when</span>
      </button>
    </div>
  );
}

/** Above the message bar, as wide as the bar's text field; a narrow bar still shows its words. */
const COMMAND_MIN_WIDTH = 288;

function CommandPopup({ actions, brandName, area, anchor }: PopupProps) {
  const popup = useFittedPopup(
    area,
    anchor,
    (box, _, height) => ({ left: box.left + INSET, top: box.top - GAP - height }),
    (box) => Math.max(box.width - 2 * INSET, COMMAND_MIN_WIDTH),
  );
  return (
    <div ref={popup} className={`${POPUP} rounded-lg border border-white/10 bg-[#2B2D31] shadow-2xl`} data-testid="command-popup">
      <div className="flex items-center justify-between px-3 py-1.5 text-[11px] font-bold uppercase text-slate-400 border-b border-white/5">
        <span>Matching App Commands</span>
        <span className="normal-case font-medium text-slate-500">{brandName} Discord Companion</span>
      </div>
      <button type="button" onClick={actions.start_glance} className="w-full flex items-center px-3 py-2 text-left hover:bg-white/5">
        <span className="w-7 h-7 mr-2.5 rounded bg-[#5865F2] flex items-center justify-center font-bold text-white">/</span>
        <span className="flex-1 min-w-0">
          <span className="block text-sm font-semibold text-white">/when [user]</span>
          <span className="block text-xs text-slate-400 truncate">Display friend&apos;s local time, daylight state, and birthday</span>
        </span>
        <span className="text-[10px] text-slate-500 ml-2">Press ↵</span>
      </button>
    </div>
  );
}

function AppLauncher({ actions, brandName, area, anchor }: PopupProps) {
  // Above the message bar at its right.
  const launcher = useFittedPopup(area, anchor, (box, width, height) => ({ left: box.right - INSET - width, top: box.top - GAP - height }));
  useTakesFocus(launcher);
  const choose = (then?: () => void) => () => {
    actions.close('launcherOpen');
    then?.();
  };
  const entries = [
    { title: 'Ambient Squad Presence', note: 'Always-On', run: actions.join_group_call },
    { title: '/when user:@friend', note: 'Timezone check', run: actions.start_glance },
    { title: '/hud live', note: 'Voice Stage Rings', run: undefined },
  ];
  return (
    <div
      ref={launcher}
      tabIndex={-1}
      className={`${POPUP} w-72 rounded-xl border border-white/10 bg-[#111214] p-2 shadow-2xl`}
      role="group"
      aria-label="Discord App Launcher"
      data-testid="app-launcher"
    >
      <div className="flex items-center justify-between px-1 pb-2 text-xs font-bold text-slate-200">
        <span className="flex items-center">
          <LayoutGrid className="w-3.5 h-3.5 mr-1.5 text-sky-400" aria-hidden="true" />
          Discord App Launcher
        </span>
        <button type="button" title="Close" onClick={() => actions.close('launcherOpen')} className="px-1 rounded hover:bg-white/10">
          ✕
        </button>
      </div>
      <div className="flex items-center rounded-lg bg-gradient-to-r from-[#5865F2]/30 to-[#38BDF8]/20 p-2 mb-2">
        <span className="w-8 h-8 mr-2 rounded-lg bg-gradient-to-tr from-[#5865F2] to-[#38BDF8] flex items-center justify-center">
          <Sparkles className="w-4 h-4 text-white" aria-hidden="true" />
        </span>
        <span>
          <span className="block text-sm font-bold text-white">{brandName}</span>
          <span className="block text-[10px] text-slate-300">Zero-Install Ephemeral Companion</span>
        </span>
      </div>
      {entries.map((entry) => (
        <button
          key={entry.title}
          type="button"
          onClick={choose(entry.run)}
          className="w-full flex items-center justify-between px-2 py-1.5 rounded text-left text-xs text-slate-200 hover:bg-white/10"
        >
          <span className="font-semibold">{entry.title}</span>
          <span className="px-1.5 py-0.5 rounded bg-white/10 text-[10px] text-slate-400">{entry.note}</span>
        </button>
      ))}
    </div>
  );
}

function MessageBar({ state, actions, brandName, area }: Pick<AreaProps, 'state' | 'actions' | 'brandName'> & Pick<PopupProps, 'area'>) {
  const spotlight = state.spotlight;
  const bar = useRef<HTMLDivElement>(null);
  const { rowRef, onFocus } = useSidewaysScroll();
  const chrome = `p-1.5 rounded text-slate-400 hover:text-slate-200 ${dim(spotlight, 'lift100')}`;
  return (
    <div ref={bar} className="pb-5 shrink-0 relative">
      {state.commandPopupShown && <CommandPopup actions={actions} brandName={brandName} area={area} anchor={bar} />}
      {state.launcherOpen && <AppLauncher actions={actions} brandName={brandName} area={area} anchor={bar} />}
      {/* A message area too narrow for the bar scrolls the bar sideways, not the view around it. Its
          room above the bar keeps the launcher's label unclipped, and lets clicks through to the list. */}
      <div
        ref={rowRef}
        onFocus={onFocus}
        className="-mt-3 pt-3 px-4 overflow-x-auto overflow-y-hidden [scrollbar-width:none] pointer-events-none"
        data-testid="message-bar"
      >
        <div className="flex items-center rounded-lg bg-[#383A40] px-2 py-1.5 pointer-events-auto">
          <button type="button" title="Upload a File" className={chrome}>
            <Plus className="w-5 h-5" aria-hidden="true" />
          </button>
          <input
            type="text"
            value={state.messageText}
            onChange={(event) => actions.type_message(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && state.messageText.trim() !== '') actions.start_glance();
            }}
            placeholder={`Message #${TEXT_CHANNEL} (type /when or click the apps icon)`}
            aria-label="Message"
            className="flex-1 min-w-0 bg-transparent px-2 text-sm text-[#DBDEE1] placeholder:text-slate-500 outline-none"
          />
          <button type="button" title="Send a gift" className={chrome}>
            <Gift className="w-5 h-5" aria-hidden="true" />
          </button>
          <button type="button" title="Open GIF picker" className={`${chrome} text-[10px] font-bold`}>
            GIF
          </button>
          <button type="button" title="Open sticker picker" className={chrome}>
            <StickyNote className="w-5 h-5" aria-hidden="true" />
          </button>
          <button type="button" title="Select emoji" className={chrome}>
            <Smile className="w-5 h-5" aria-hidden="true" />
          </button>
          <span className="relative ml-1.5 shrink-0">
            <span className="absolute -top-4 left-1/2 -translate-x-1/2 whitespace-nowrap px-1 rounded bg-sky-500 text-[8px] font-bold text-white">
              Dobrelle App
            </span>
            <button
              type="button"
              title="Launch Discord Apps & Dobrelle User Companion"
              onClick={() => actions.toggle('launcherOpen')}
              className="w-8 h-8 rounded-full bg-gradient-to-tr from-[#5865F2] to-[#38BDF8] ring-2 ring-sky-400/50 flex items-center justify-center animate-pulse hover:scale-110 transition-transform"
            >
              <LayoutGrid className="w-4 h-4 text-white" aria-hidden="true" />
            </button>
          </span>
        </div>
      </div>
    </div>
  );
}

function jump_to_present(list: RefObject<HTMLDivElement | null>) {
  const element = list.current;
  if (element) element.scrollTo({ top: element.scrollHeight, behavior: 'smooth' });
}

export function MessageArea(props: AreaProps) {
  const { state } = props;
  const spotlight = state.spotlight;
  const list = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLDivElement>(null);

  // The glance exchange is the last block: open the view with it in sight.
  useEffect(() => {
    const element = list.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, []);

  return (
    <div ref={area} className="flex-1 min-w-0 bg-[#313338] flex flex-col min-h-0 relative">
      <div className={`h-12 shrink-0 flex items-center justify-between px-4 border-b border-black/30 shadow-sm ${dim(spotlight, 'lift100')}`}>
        <span className="flex items-center font-bold text-white">
          <Hash className="w-5 h-5 mr-1.5 text-slate-400" aria-hidden="true" />
          {TEXT_CHANNEL}
        </span>
        <span className="flex items-center space-x-3 text-slate-400">
          <Bell className="w-4 h-4" aria-hidden="true" />
          <Pin className="w-4 h-4" aria-hidden="true" />
          <Users className="w-4 h-4" aria-hidden="true" />
          <span className="hidden lg:flex items-center rounded bg-[#1E1F22] px-2 py-0.5 text-xs">
            <input readOnly value="" placeholder="Search" aria-label="Search" className="w-24 bg-transparent outline-none placeholder:text-slate-500" />
            <Search className="w-3.5 h-3.5" aria-hidden="true" />
          </span>
          <Inbox className="w-4 h-4" aria-hidden="true" />
          <CircleQuestionMark className="w-4 h-4" aria-hidden="true" />
        </span>
      </div>
      <div className="flex-1 min-h-0 relative">
        <div ref={list} className="absolute inset-0 overflow-y-auto custom-scrollbar" data-testid="message-list">
          <div className={`mx-4 mt-2 rounded bg-[#5865F2] px-3 py-1 text-xs font-semibold text-white ${dim(spotlight, 'lift100')}`}>
            3 new messages since 6:00 PM
          </div>
          <div className={`flex items-center my-3 px-4 text-[11px] font-semibold text-slate-500 ${dim(spotlight, 'fixed')}`}>
            <span className="flex-1 border-t border-white/10" />
            <span className="px-2">November 18, 2025</span>
            <span className="flex-1 border-t border-white/10" />
          </div>
          {MOCK_MESSAGES.map((message) => (
            <div key={message.time + message.author} className={`flex items-start space-x-3 px-4 py-1.5 ${dim(spotlight, 'lift100')}`}>
              <span className={`w-10 h-10 shrink-0 rounded-full ${message.colour} flex items-center justify-center text-xs font-bold text-white`}>
                {message.initials}
              </span>
              <div className="min-w-0">
                <div className="text-sm">
                  <span className="font-semibold text-white mr-2">{message.author}</span>
                  <span className="text-[11px] text-slate-500">{message.time}</span>
                </div>
                <div className="text-sm text-[#DBDEE1]">{message.text}</div>
              </div>
            </div>
          ))}
          <GlanceExchange {...props} />
        </div>
        <div className={`absolute bottom-2 right-4 z-10 flex items-center space-x-2 rounded-full bg-[#2B2D31] border border-white/10 px-3 py-1 text-[11px] text-slate-300 shadow-lg ${dim(spotlight, 'fixed')}`}>
          <span>You&apos;re Viewing Older Messages</span>
          <button type="button" onClick={() => jump_to_present(list)} className="font-semibold text-sky-300 hover:underline">
            Jump To Present
          </button>
        </div>
      </div>
      {state.contextMenuOpen && <ContextMenu actions={props.actions} brandName={props.brandName} area={area} />}
      <MessageBar state={state} actions={props.actions} brandName={props.brandName} area={area} />
    </div>
  );
}

