import { describe, expect, it } from 'vitest';
import { INITIAL_SIMULATION_STATE, type SimulationAction, type SimulationState, simulation_reducer } from './simulation_state';

const glancing = (countdown: number): SimulationState => ({ ...INITIAL_SIMULATION_STATE, contextMode: 'one_on_one_zev', countdown });

describe('simulation_reducer', () => {
  it.each<[string, SimulationState, SimulationAction, Partial<SimulationState>]>([
    ['a tick counts down', glancing(5), { type: 'countdown_tick' }, { contextMode: 'one_on_one_zev', countdown: 4 }],
    ['the tick at 1 ends the glance at 0', glancing(1), { type: 'countdown_tick' }, { contextMode: 'idle_alone', countdown: 0 }],
    ['a tick below 1 ends the glance at 0', glancing(-3), { type: 'countdown_tick' }, { contextMode: 'idle_alone', countdown: 0 }],
    ['a late tick outside a glance changes nothing', { ...glancing(7), contextMode: 'group_voice' }, { type: 'countdown_tick' }, { contextMode: 'group_voice', countdown: 7 }],
    ['+3m adds 180 in any mode', { ...glancing(0), contextMode: 'idle_alone' }, { type: 'extend_countdown' }, { contextMode: 'idle_alone', countdown: 180 }],
    ['a glance keeps an open pop-up and writes the echo', { ...glancing(3), commandPopupShown: true }, { type: 'start_glance' }, { countdown: 180, commandPopupShown: true, messageText: '/when user: @Zev' }],
  ])('%s', (_case, state, action, expected) => {
    expect(simulation_reducer(state, action)).toMatchObject(expected);
  });
});
