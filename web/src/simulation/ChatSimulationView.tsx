import { useRef } from 'react';
import { createPortal } from 'react-dom';
import { HudPanel, type HudPanelProps } from '../hud/HudPanel';
import { useDockStepsAside } from '../hud/use_dock_steps_aside';
import type { ContextEvent } from '../net/context_event';
import { ChannelColumn } from './ChannelColumn';
import { ControlBar, type PortalTabId } from './ControlBar';
import { SERVER_RAIL } from './demo_content';
import { derive_friend_slots, hud_friends_for } from './friend_slots';
import { MessageArea } from './MessageArea';
import { dim } from './spotlight';
import { useSimulation } from './use_simulation';
import { useTearOff } from './use_tear_off';

export interface ChatSimulationViewProps {
  currentEvent: ContextEvent;
  /** Handed down by the root like to every view; the simulation has no use for it. */
  userId?: string;
  brandName?: string;
  onTabChange?: (tab: PortalTabId) => void;
}

function ServerRail({ spotlight }: { spotlight: boolean }) {
  return (
    <div className={`w-[72px] shrink-0 bg-[#1E1F22] flex flex-col items-center py-3 space-y-2 ${dim(spotlight, 'rail')}`}>
      {SERVER_RAIL.map((server, index) => (
        <span
          key={server.initials}
          className={`w-12 h-12 flex items-center justify-center text-sm font-bold text-white ${server.colour} ${index === 0 ? 'rounded-2xl' : 'rounded-full'}`}
        >
          {server.initials}
        </span>
      ))}
    </div>
  );
}

export function ChatSimulationView({ currentEvent, brandName = 'Quorvant', onTabChange }: ChatSimulationViewProps) {
  const [state, actions] = useSimulation();
  const tearOff = useTearOff(state);
  const dock = useRef<HTMLDivElement>(null);
  useDockStepsAside(dock);
  const slots = derive_friend_slots(currentEvent.activeFriends);
  const mode = state.contextMode;

  const hud: HudPanelProps = {
    activeFriends: hud_friends_for(mode, slots),
    isActive: mode !== 'idle_alone',
    streamerMode: state.streamerMode,
    onToggleStreamerMode: () => actions.toggle('streamerMode'),
    onClose: tearOff.close_tear_off,
    brandName,
    contextMode: mode,
    countdownSeconds: mode === 'one_on_one_zev' ? state.countdown : null,
    onExtendCountdown: actions.extend_countdown,
    onDismissGlance: actions.go_idle,
    opacityMode: state.opacityMode,
    onCycleOpacity: actions.cycle_opacity,
    densityMode: state.densityMode,
    onToggleDensity: actions.toggle_density,
    headerMode: state.headerMode,
    onCycleHeaderMode: actions.cycle_header_mode,
    sensorySource: state.sensorySource,
  };
  const popped = tearOff.held !== null;

  // The frame clips what does not fit a narrow window rather than hiding it: a box that hides its
  // overflow still scrolls to a control the keyboard reaches, and took the whole imitation sideways.
  return (
    <div className="w-screen h-screen flex flex-col bg-[#1E1F22] text-[#DBDEE1] select-none overflow-clip" data-testid="chat-simulation" data-context-mode={mode}>
      {/* The bar's menu and the banner open over the docked HUD in a small window, so the strip
          they belong to stacks above it; its own ground keeps the banner's tint readable there. */}
      <div className="relative z-[60] shrink-0 bg-[#1E1F22]">
        <ControlBar
          state={state}
          actions={actions}
          brandName={brandName}
          popped={popped}
          onTearOff={popped ? tearOff.close_tear_off : tearOff.tear_off_hud}
          onTabChange={onTabChange}
        />
        {tearOff.banner !== null && (
          <div className="flex items-center justify-between px-4 py-1.5 bg-amber-500/20 border-b border-amber-500/30 text-xs text-amber-200" role="status" data-testid="tear-off-banner">
            <span>{tearOff.banner}</span>
            <button type="button" title="Dismiss" onClick={tearOff.clear_banner} className="ml-3 px-1 rounded hover:bg-white/10">
              ✕
            </button>
          </div>
        )}
      </div>
      <div className="flex-1 min-h-0 flex">
        <ServerRail spotlight={state.spotlight} />
        <ChannelColumn state={state} actions={actions} slots={slots} />
        <MessageArea state={state} actions={actions} slots={slots} brandName={brandName} />
      </div>
      {!popped && (
        <div
          ref={dock}
          // Capped to the window under the control bar so the HUD's header, its only way back,
          // stays on screen in a small window; the cards scroll inside. Empty (idle), the box lets
          // clicks through to the message bar beneath it.
          className={`fixed bottom-6 right-6 z-50 shadow-2xl resize overflow-y-auto overflow-x-hidden custom-scrollbar min-w-[240px] min-h-[60px] max-h-[min(650px,calc(100vh-80px))] h-fit empty:pointer-events-none ${state.densityMode === 'compact' ? 'w-[300px]' : 'w-[330px]'}`}
          data-testid="docked-hud"
        >
          <HudPanel {...hud} isPoppedOut={false} />
        </div>
      )}
      {tearOff.held &&
        createPortal(
          <div className="w-full h-fit p-1 bg-transparent">
            <HudPanel {...hud} isPoppedOut />
          </div>,
          tearOff.held.target,
        )}
    </div>
  );
}
