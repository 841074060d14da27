import { as_text } from '../lib/json_record';

export type OpacityMode = 'ghost' | 'glass' | 'solid';
export type DensityMode = 'compact' | 'normal';
export type HeaderMode = 'hover' | 'always' | 'hidden';

interface OpacityLook {
  container: string;
  row: string;
  button: string;
}

const OPACITY_LOOKS: Record<OpacityMode, OpacityLook> = {
  ghost: {
    container: 'bg-[#0B0E14]/40 backdrop-blur-2xl border-white/10 shadow-2xl hover:bg-[#0B0E14]/75 transition-colors',
    row: 'bg-white/[0.04] hover:bg-white/[0.09] border-white/5',
    button: 'text-sky-300 bg-sky-500/20 border-sky-500/30',
  },
  glass: {
    container: 'bg-[#0B0E14]/80 backdrop-blur-xl border-white/15 shadow-2xl',
    row: 'bg-white/[0.07] hover:bg-white/[0.12] border-white/10 backdrop-blur-md',
    button: 'text-indigo-300 bg-indigo-500/20 border-indigo-500/30',
  },
  solid: {
    container: 'bg-[#0B0E14] border-white/10 shadow-2xl',
    row: 'bg-slate-900/90 hover:bg-slate-800/90 border-white/10',
    button: 'text-slate-400 border-white/5 hover:text-white hover:bg-white/10',
  },
};

export function opacity_look(mode: string): OpacityLook {
  return mode === 'ghost' || mode === 'glass' ? OPACITY_LOOKS[mode] : OPACITY_LOOKS.solid;
}

export function next_opacity_mode(mode: string): OpacityMode {
  if (mode === 'glass') return 'ghost';
  if (mode === 'ghost') return 'solid';
  return 'glass';
}

export function transparency_title(mode: string): string {
  return `Transparency: ${mode.toUpperCase()} (Click to toggle Ghost 40% \u2192 Glass 80% \u2192 Solid)`;
}

export function context_label(contextMode: string, friendNames: readonly string[], streamerMode: boolean): string {
  if (contextMode === 'one_on_one_zev') {
    if (streamerMode) return '@Friend';
    return `@${friendNames[0] || 'Zev'}`;
  }
  if (contextMode === 'group_voice') return `Voice (${friendNames.length})`;
  return 'Standby';
}

export interface SourceChip {
  text: string;
  title: string;
  colors: string;
}

export function source_chip(sensorySource: string): SourceChip {
  if (sensorySource === 'cloud_relay') {
    return {
      text: '\u2601 Cloud',
      title: 'Cloud Relay: Remote gateway session',
      colors: 'bg-indigo-500/15 text-indigo-300 border-indigo-500/30',
    };
  }
  return {
    text: '\u2726 Local IPC',
    title: 'Local Discord IPC: Direct local socket connection (0 cloud latency)',
    colors: 'bg-emerald-500/15 text-emerald-300 border-emerald-500/30',
  };
}

/** What a friend looks like on screen, with streamer privacy applied. */
export function shown_identity(friendId: unknown, name: unknown, cityName: unknown, streamerMode: boolean) {
  if (!streamerMode) return { name: as_text(name), city: as_text(cityName) };
  return { name: `Friend ${Array.from(as_text(friendId)).slice(0, 3).join('')}`, city: 'Hidden' };
}
