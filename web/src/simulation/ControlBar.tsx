import {
  ChevronDown,
  ExternalLink,
  Eye,
  EyeOff,
  LayoutGrid,
  Maximize2,
  MessageSquare,
  Minimize2,
  PhoneOff,
  Shield,
  Users,
  Volume2,
} from 'lucide-react';
import { type ReactNode, type Ref, type RefObject, useCallback, useRef } from 'react';
import { useSidewaysScroll } from '../lib/use_sideways_scroll';
import { GROUP_CALL_TITLE, SERVER_NAME, TEXT_CHANNEL } from './demo_content';
import type { SimulationState } from './simulation_state';
import type { SimulationActions } from './use_simulation';

export type PortalTabId = 'claim-portal' | 'csv-import' | 'friends';

export const PORTAL_ENTRIES: readonly { icon: string; label: string; tab: PortalTabId }[] = [
  { icon: '📇', label: 'Friend Card (Claim Portal)', tab: 'claim-portal' },
  { icon: '📊', label: 'Roster Import (CSV)', tab: 'csv-import' },
  { icon: '👥', label: 'Squad Directory', tab: 'friends' },
];

const PLAIN = 'bg-white/5 text-slate-300 border-white/10 hover:bg-white/10 hover:text-white';

const HEADER_LABELS = { hover: 'Auto-Hide', hidden: 'None', always: 'Show' } as const;
const HEADER_TITLES = {
  hover: 'Auto-Hide (Hover over HUD to reveal controls)',
  hidden: 'Hidden (Pure floating cards, 0 top chrome)',
  always: 'Always Visible',
} as const;
const OPACITY_STYLES = {
  ghost: 'bg-sky-500/20 text-sky-300 border-sky-500/30',
  glass: 'bg-indigo-500/20 text-indigo-300 border-indigo-500/30',
  solid: PLAIN,
} as const;
const HEADER_STYLES = {
  hover: 'bg-sky-500/20 text-sky-300 border-sky-500/30',
  hidden: 'bg-rose-500/20 text-rose-300 border-rose-500/30',
  always: PLAIN,
} as const;

interface BarButtonProps {
  title: string;
  onClick: () => void;
  style: string;
  children: ReactNode;
  ref?: Ref<HTMLButtonElement>;
}

function BarButton({ title, onClick, style, children, ref }: BarButtonProps) {
  return (
    <button
      ref={ref}
      type="button"
      title={title}
      onClick={onClick}
      className={`flex items-center space-x-1 px-2 py-1.5 rounded-lg text-xs font-medium border transition-colors whitespace-nowrap shrink-0 ${style}`}
    >
      {children}
    </button>
  );
}

function ModeButton(props: { title: string; active: boolean; highlight: string; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={props.title}
      onClick={props.onClick}
      aria-pressed={props.active}
      className={`flex items-center space-x-1.5 px-2.5 py-1 rounded-md text-xs font-medium transition-colors whitespace-nowrap ${props.active ? props.highlight : 'text-slate-400 hover:text-white'}`}
    >
      {props.children}
    </button>
  );
}

export interface ControlBarProps {
  state: SimulationState;
  actions: SimulationActions;
  brandName: string;
  popped: boolean;
  onTearOff: () => void;
  onTabChange?: (tab: PortalTabId) => void;
}

/**
 * Pins the portals menu under its button wherever the bar has put the button (scrolled along a
 * narrow bar or wrapped onto its second row), again when the window is resized and as the bar
 * scrolls; once the bar has scrolled the button out of sight the menu closes, having nothing left
 * to hang from. The refs are stable, so the menu listens once while it is open rather than once
 * per drawing of the bar.
 */
function usePlacedUnder(button: RefObject<HTMLButtonElement | null>, bar: RefObject<HTMLDivElement | null>, close: () => void) {
  return useCallback(
    (menu: HTMLDivElement | null) => {
      if (!menu) return;
      const row = bar.current;
      const place = () => {
        const anchor = button.current?.getBoundingClientRect();
        if (!anchor) return;
        menu.style.top = `${anchor.bottom + 4}px`;
        menu.style.right = `${Math.max(8, window.innerWidth - anchor.right)}px`;
      };
      const follow = () => {
        const [anchor, view] = [button.current?.getBoundingClientRect(), row?.getBoundingClientRect()];
        if (anchor && view && (anchor.right <= view.left || anchor.left >= view.right)) close();
        else place();
      };
      place();
      window.addEventListener('resize', place);
      row?.addEventListener('scroll', follow, { passive: true });
      return () => {
        window.removeEventListener('resize', place);
        row?.removeEventListener('scroll', follow);
      };
    },
    [button, bar, close],
  );
}

export function ControlBar({ state, actions, brandName, popped, onTearOff, onTabChange }: ControlBarProps) {
  const mode = state.contextMode;
  const compact = state.densityMode === 'compact';
  const local = state.sensorySource === 'local_ipc';
  const portalsButton = useRef<HTMLButtonElement>(null);
  const { rowRef, onFocus } = useSidewaysScroll();
  const closePortals = useCallback(() => actions.close('portalsOpen'), [actions]);
  const placeMenu = usePlacedUnder(portalsButton, rowRef, closePortals);
  return (
    <div className="min-h-12 flex flex-col shrink-0 bg-[#0B0E14] border-b border-white/10 relative z-40" data-testid="control-bar">
      {/* A desktop screen wraps the groups onto a second row rather than hide controls off the edge;
          the small HUD window keeps one row that scrolls, so the imitation keeps its height. */}
      <div
        ref={rowRef}
        onFocus={onFocus}
        className="flex-1 flex items-center justify-between gap-3 px-3 overflow-x-auto overflow-y-hidden custom-scrollbar lg:flex-wrap lg:overflow-visible lg:gap-y-1.5 lg:py-1.5"
      >
        <div className="flex items-center space-x-2 shrink-0">
          <span className="font-extrabold text-sm tracking-tight bg-gradient-to-r from-[#5865F2] to-[#38BDF8] bg-clip-text text-transparent">
            {brandName}
          </span>
          <span className="flex items-center space-x-1.5 px-2 py-0.5 rounded-full bg-white/5 border border-white/10 text-[10px] text-slate-300 whitespace-nowrap">
            <span className="w-1.5 h-1.5 rounded-full bg-emerald-400 animate-pulse" />
            <span>Discord Simulation</span>
          </span>
          <span className="hidden md:inline text-slate-600">|</span>
          <span className="hidden md:inline text-xs text-slate-400 whitespace-nowrap">
            {SERVER_NAME} <span className="text-slate-500">#</span>
            {TEXT_CHANNEL}
          </span>
        </div>

        <div className="flex items-center space-x-2 shrink-0">
          <button
            type="button"
            title="Tear off into an always-on-top Document Picture-in-Picture OS window (or use Native Desktop App for zero clicks)"
            onClick={onTearOff}
            aria-pressed={popped}
            className={`flex items-center space-x-1.5 px-3 py-1.5 rounded-lg text-xs font-semibold border transition-colors whitespace-nowrap ${popped ? 'bg-emerald-500/20 text-emerald-300 border-emerald-500/40' : 'bg-white/5 text-slate-200 border-white/10 hover:bg-white/10'}`}
          >
            <ExternalLink className="w-3.5 h-3.5" aria-hidden="true" />
            <span>{popped ? '🟢 OS PiP Active (Close)' : '🛰️ Tear Off OS PiP'}</span>
            <span className="hidden sm:inline px-1.5 py-0.5 rounded text-[9px] bg-white/10 text-slate-400">Web Only</span>
          </button>
          <div className="flex items-center rounded-lg border border-white/10 bg-white/5 p-0.5" role="group">
            <ModeButton title={GROUP_CALL_TITLE} active={mode === 'group_voice'} highlight="bg-indigo-500/25 text-indigo-200" onClick={actions.join_group_call}>
              <Volume2 className="w-3.5 h-3.5 text-emerald-400" aria-hidden="true" />
              <span>Group Call (3)</span>
            </ModeButton>
            <ModeButton
              title="1:1 Glance: Chat/DM with @Zev (Shows only Zev on Web HUD with 180s auto-dismiss countdown)"
              active={mode === 'one_on_one_zev'}
              highlight="bg-sky-500/25 text-sky-200"
              onClick={actions.start_glance}
            >
              <MessageSquare className="w-3.5 h-3.5 text-sky-400" aria-hidden="true" />
              <span>1:1 Glance (@Zev)</span>
              {mode === 'one_on_one_zev' && (
                <span className="px-1 rounded bg-sky-500/30 font-mono text-[10px] tabular-nums" data-testid="glance-countdown">
                  {state.countdown}s
                </span>
              )}
            </ModeButton>
            <ModeButton
              title="Idle Standby: No active call or chat mention (Web HUD collapses to 0 pixels)"
              active={mode === 'idle_alone'}
              highlight="bg-slate-500/30 text-slate-100"
              onClick={actions.go_idle}
            >
              <PhoneOff className="w-3.5 h-3.5 text-rose-400" aria-hidden="true" />
              <span>Idle (0px)</span>
            </ModeButton>
          </div>
        </div>

        <div className="flex items-center space-x-1.5 shrink-0 lg:ml-auto">
          <BarButton
            title="Dim irrelevant Discord chrome to spotlight Dobrelle buttons and touchpoints"
            onClick={() => actions.toggle('spotlight')}
            style={state.spotlight ? 'bg-amber-500/15 text-amber-200 border-amber-500/30' : PLAIN}
          >
            {state.spotlight ? <Eye className="w-3.5 h-3.5" aria-hidden="true" /> : <EyeOff className="w-3.5 h-3.5" aria-hidden="true" />}
            <span className="hidden xl:inline">Spotlight</span>
          </BarButton>
          <BarButton
            title={`HUD Transparency: ${state.opacityMode.toUpperCase()} (Cycle Ghost 40% \u2192 Glass 80% \u2192 Solid)`}
            onClick={actions.cycle_opacity}
            style={OPACITY_STYLES[state.opacityMode]}
          >
            <Eye className="w-3.5 h-3.5" aria-hidden="true" />
            <span className="capitalize">{state.opacityMode}</span>
          </BarButton>
          <BarButton
            title="Toggle between Compact single-line cards and Detailed view"
            onClick={actions.toggle_density}
            style={compact ? 'bg-amber-500/20 text-amber-300 border-amber-500/30' : PLAIN}
          >
            {compact ? <Maximize2 className="w-3.5 h-3.5" aria-hidden="true" /> : <Minimize2 className="w-3.5 h-3.5" aria-hidden="true" />}
            <span className="capitalize">{state.densityMode}</span>
          </BarButton>
          <BarButton title={`HUD Header: ${HEADER_TITLES[state.headerMode]}`} onClick={actions.cycle_header_mode} style={HEADER_STYLES[state.headerMode]}>
            <span>Header: {HEADER_LABELS[state.headerMode]}</span>
          </BarButton>
          <BarButton
            title="Obfuscate friend cities and names"
            onClick={() => actions.toggle('streamerMode')}
            style={state.streamerMode ? 'bg-amber-500/20 text-amber-300 border-amber-500/40' : PLAIN}
          >
            <Shield className="w-3.5 h-3.5 text-amber-400" aria-hidden="true" />
            <span className="hidden xl:inline">Streamer</span>
          </BarButton>
          <BarButton
            title={
              local
                ? 'Local Discord IPC: Direct local socket connection (/tmp/discord-ipc-0), 0 cloud latency'
                : 'Cloud Relay: Remote gateway session via WebSocket'
            }
            onClick={actions.toggle_sensory_source}
            style={local ? 'bg-emerald-500/15 text-emerald-300 border-emerald-500/30' : 'bg-indigo-500/15 text-indigo-300 border-indigo-500/30'}
          >
            <span>{local ? '\u2726 Local IPC' : '\u2601 Cloud Relay'}</span>
          </BarButton>
          <BarButton
            title="Simulate user context menu with Apps > Dobrelle"
            onClick={() => actions.toggle('contextMenuOpen')}
            style={state.contextMenuOpen ? 'bg-violet-500/20 text-violet-300 border-violet-500/40' : PLAIN}
          >
            <Users className="w-3.5 h-3.5" aria-hidden="true" />
            <span className="hidden 2xl:inline">Context Menu</span>
          </BarButton>
          <BarButton
            title="Open Discord Apps Launcher"
            onClick={() => actions.toggle('launcherOpen')}
            style={state.launcherOpen ? 'bg-sky-500/20 text-sky-300 border-sky-500/40' : PLAIN}
          >
            <LayoutGrid className="w-3.5 h-3.5 text-sky-400" aria-hidden="true" />
            <span className="hidden 2xl:inline">App Drawer</span>
          </BarButton>
          {onTabChange && (
            <BarButton ref={portalsButton} title="Switch to Web Companion Portals" onClick={() => actions.toggle('portalsOpen')} style={PLAIN}>
              <span>🌐 Portals</span>
              <ChevronDown className="w-3.5 h-3.5" aria-hidden="true" />
            </BarButton>
          )}
        </div>
      </div>
      {onTabChange && state.portalsOpen && (
        // Fixed, so the bar's horizontal scrolling cannot clip it.
        <div
          ref={placeMenu}
          className="fixed top-12 right-2 z-50 w-60 rounded-xl border border-white/10 bg-[#111318] shadow-2xl p-1"
          role="menu"
          data-testid="portals-menu"
        >
          {PORTAL_ENTRIES.map((entry) => (
            <button
              key={entry.tab}
              type="button"
              role="menuitem"
              onClick={() => {
                actions.close('portalsOpen');
                onTabChange(entry.tab);
              }}
              className="w-full flex items-center space-x-2 px-3 py-2 rounded-lg text-left text-xs text-slate-200 hover:bg-white/10"
            >
              <span>{entry.icon}</span>
              <span>{entry.label}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
