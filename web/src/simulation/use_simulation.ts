import { useEffect, useMemo, useReducer, useRef } from 'react';
import { INITIAL_SIMULATION_STATE, type SimulationState, type Toggle, simulation_reducer } from './simulation_state';

const TICK_MS = 1_000;
const ECHO_CLEAR_MS = 1_200;

export interface SimulationActions {
  join_group_call(): void;
  start_glance(): void;
  go_idle(): void;
  extend_countdown(): void;
  cycle_opacity(): void;
  toggle_density(): void;
  cycle_header_mode(): void;
  toggle_sensory_source(): void;
  toggle(key: Toggle): void;
  close(key: Toggle): void;
  type_message(text: string): void;
}

/** The view's state with its two clocks: the glance countdown and the echo clearing. */
export function useSimulation(): [SimulationState, SimulationActions] {
  const [state, dispatch] = useReducer(simulation_reducer, INITIAL_SIMULATION_STATE);
  const echoTimers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const actions = useMemo<SimulationActions>(
    () => ({
      join_group_call: () => dispatch({ type: 'join_group_call' }),
      start_glance: () => {
        dispatch({ type: 'start_glance' });
        // Never cancelled while the view lives: it also clears whatever was typed meanwhile.
        const timer = setTimeout(() => {
          echoTimers.current.delete(timer);
          dispatch({ type: 'echo_clear' });
        }, ECHO_CLEAR_MS);
        echoTimers.current.add(timer);
      },
      go_idle: () => dispatch({ type: 'go_idle' }),
      extend_countdown: () => dispatch({ type: 'extend_countdown' }),
      cycle_opacity: () => dispatch({ type: 'cycle_opacity' }),
      toggle_density: () => dispatch({ type: 'toggle_density' }),
      cycle_header_mode: () => dispatch({ type: 'cycle_header_mode' }),
      toggle_sensory_source: () => dispatch({ type: 'toggle_sensory_source' }),
      toggle: (key) => dispatch({ type: 'toggle', key }),
      close: (key) => dispatch({ type: 'close', key }),
      type_message: (text) => dispatch({ type: 'type_message', text }),
    }),
    [],
  );

  useEffect(() => {
    const timers = echoTimers.current;
    return () => {
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
    };
  }, []);

  // Keyed on the mode alone, so a glance restarted within a glance keeps the ticking phase.
  const glancing = state.contextMode === 'one_on_one_zev';
  useEffect(() => {
    if (!glancing) return;
    const interval = setInterval(() => dispatch({ type: 'countdown_tick' }), TICK_MS);
    return () => clearInterval(interval);
  }, [glancing]);

  return [state, actions];
}
