import type { DensityMode, HeaderMode, OpacityMode } from '../hud/hud_modes';
import { next_opacity_mode } from '../hud/hud_modes';

export type ContextMode = 'group_voice' | 'one_on_one_zev' | 'idle_alone';
export type SensorySource = 'local_ipc' | 'cloud_relay';

export const GLANCE_SECONDS = 180;
export const GLANCE_ECHO = '/when user: @Zev';

export interface SimulationState {
  contextMode: ContextMode;
  countdown: number;
  opacityMode: OpacityMode;
  densityMode: DensityMode;
  headerMode: HeaderMode;
  spotlight: boolean;
  streamerMode: boolean;
  sensorySource: SensorySource;
  launcherOpen: boolean;
  contextMenuOpen: boolean;
  portalsOpen: boolean;
  messageText: string;
  commandPopupShown: boolean;
}

export const INITIAL_SIMULATION_STATE: SimulationState = {
  contextMode: 'group_voice',
  countdown: GLANCE_SECONDS,
  opacityMode: 'glass',
  densityMode: 'compact',
  headerMode: 'hover',
  spotlight: true,
  streamerMode: false,
  sensorySource: 'local_ipc',
  launcherOpen: false,
  contextMenuOpen: false,
  portalsOpen: false,
  messageText: '',
  commandPopupShown: false,
};

export type Toggle = 'spotlight' | 'streamerMode' | 'launcherOpen' | 'contextMenuOpen' | 'portalsOpen';

export type SimulationAction =
  | { type: 'join_group_call' }
  | { type: 'start_glance' }
  | { type: 'go_idle' }
  | { type: 'extend_countdown' }
  | { type: 'countdown_tick' }
  | { type: 'echo_clear' }
  | { type: 'cycle_opacity' }
  | { type: 'toggle_density' }
  | { type: 'cycle_header_mode' }
  | { type: 'toggle_sensory_source' }
  | { type: 'toggle'; key: Toggle }
  | { type: 'close'; key: Toggle }
  | { type: 'type_message'; text: string };

const NEXT_HEADER_MODE: Record<HeaderMode, HeaderMode> = { hover: 'hidden', hidden: 'always', always: 'hover' };

export function simulation_reducer(state: SimulationState, action: SimulationAction): SimulationState {
  switch (action.type) {
    case 'join_group_call':
      return { ...state, contextMode: 'group_voice' };
    case 'start_glance':
      // The echo is written, not typed: it leaves the command pop-up as it is.
      return { ...state, contextMode: 'one_on_one_zev', countdown: GLANCE_SECONDS, messageText: GLANCE_ECHO };
    case 'go_idle':
      return { ...state, contextMode: 'idle_alone' };
    case 'extend_countdown':
      return { ...state, countdown: state.countdown + GLANCE_SECONDS };
    case 'countdown_tick':
      // A tick queued just before the glance ended must not reach into the next mode.
      if (state.contextMode !== 'one_on_one_zev') return state;
      if (state.countdown <= 1) return { ...state, countdown: 0, contextMode: 'idle_alone' };
      return { ...state, countdown: state.countdown - 1 };
    case 'echo_clear':
      return { ...state, messageText: '', commandPopupShown: false };
    case 'cycle_opacity':
      return { ...state, opacityMode: next_opacity_mode(state.opacityMode) };
    case 'toggle_density':
      return { ...state, densityMode: state.densityMode === 'normal' ? 'compact' : 'normal' };
    case 'cycle_header_mode':
      return { ...state, headerMode: NEXT_HEADER_MODE[state.headerMode] };
    case 'toggle_sensory_source':
      return { ...state, sensorySource: state.sensorySource === 'local_ipc' ? 'cloud_relay' : 'local_ipc' };
    case 'toggle':
      return { ...state, [action.key]: !state[action.key] };
    case 'close':
      return { ...state, [action.key]: false };
    case 'type_message':
      return { ...state, messageText: action.text, commandPopupShown: action.text.startsWith('/') };
  }
}
