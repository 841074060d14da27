import { Eye, Maximize2, Minimize2, Shield, X } from 'lucide-react';
import { CountdownChip } from './CountdownChip';
import { type HeaderMode, opacity_look, source_chip, transparency_title } from './hud_modes';

export interface HudHeaderProps {
  headerMode: HeaderMode | string;
  contextLabel: string;
  sensorySource: string;
  countdownSeconds?: number;
  onExtendCountdown?: () => void;
  opacityMode: string;
  onCycleOpacity: () => void;
  densityMode: string;
  onToggleDensity: () => void;
  streamerMode: boolean;
  onToggleStreamerMode?: () => void;
  onClose?: () => void;
}

const ICON_BUTTON = 'p-1 rounded transition-colors';

export function HudHeader(props: HudHeaderProps) {
  // A hover header is invisible, not only transparent, until the pointer is over the panel, so
  // Tab cannot land on buttons nobody can see; fading visibility with opacity keeps the fade out.
  const placement =
    props.headerMode === 'hover'
      ? 'absolute top-0 left-0 right-0 z-20 bg-[#0B0E14]/90 backdrop-blur-md opacity-0 invisible group-hover:opacity-100 group-hover:visible rounded-t-2xl'
      : 'bg-white/[0.03] opacity-100';
  const chip = source_chip(props.sensorySource);
  const compact = props.densityMode === 'compact';
  return (
    <div
      className={`flex items-center justify-between px-3 py-1.5 border-b border-white/10 shrink-0 transition-[opacity,visibility] duration-150 ${placement}`}
      data-testid="hud-header"
    >
      <div className="flex items-center space-x-2 min-w-0">
        <span className="w-2 h-2 rounded-full shrink-0 bg-emerald-400 animate-pulse shadow-sm shadow-emerald-400/50" />
        <span className="font-bold text-xs tracking-tight text-white truncate">{props.contextLabel}</span>
        <span
          className={`flex items-center space-x-1 px-1.5 py-0.5 rounded text-[9px] font-medium border ${chip.colors}`}
          title={chip.title}
        >
          {chip.text}
        </span>
        {props.countdownSeconds !== undefined && (
          <CountdownChip seconds={props.countdownSeconds} onExtend={props.onExtendCountdown} placement="header" />
        )}
      </div>
      <div className="flex items-center space-x-1 shrink-0">
        <button
          type="button"
          title={transparency_title(props.opacityMode)}
          onClick={props.onCycleOpacity}
          className={`flex items-center space-x-1 px-1.5 py-0.5 rounded border text-[10px] font-medium transition-colors ${opacity_look(props.opacityMode).button}`}
        >
          <Eye className="w-3 h-3" aria-hidden="true" />
          <span className="capitalize hidden sm:inline">{props.opacityMode}</span>
        </button>
        <button
          type="button"
          title={compact ? 'Switch to Detailed View' : 'Switch to Compact View'}
          onClick={props.onToggleDensity}
          className={`${ICON_BUTTON} ${compact ? 'text-amber-300 bg-amber-500/20' : 'text-slate-400 hover:text-white hover:bg-white/10'}`}
        >
          {compact ? <Maximize2 className="w-3 h-3" aria-hidden="true" /> : <Minimize2 className="w-3 h-3" aria-hidden="true" />}
        </button>
        {props.onToggleStreamerMode && (
          <button
            type="button"
            title={props.streamerMode ? 'Streamer Privacy Active' : 'Toggle Streamer Privacy'}
            onClick={props.onToggleStreamerMode}
            className={`${ICON_BUTTON} ${props.streamerMode ? 'bg-amber-500/20 text-amber-300' : 'text-slate-400 hover:text-white hover:bg-white/10'}`}
          >
            <Shield className="w-3 h-3" aria-hidden="true" />
          </button>
        )}
        {props.onClose && (
          <button
            type="button"
            title="Close HUD"
            onClick={props.onClose}
            className={`${ICON_BUTTON} text-slate-400 hover:text-white hover:bg-white/10`}
          >
            <X className="w-3 h-3" aria-hidden="true" />
          </button>
        )}
      </div>
    </div>
  );
}
