import { useEffect, useState } from 'react';
import { collapse_window, is_document_pip_available } from '../lib/picture_in_picture';
import { telemetry_client } from '../telemetry/instance';
import type { FriendView } from '../time/friend_view';
import { shows_countdown } from './CountdownChip';
import { CompactFriendRow, DetailedFriendCard } from './FriendRows';
import { HudHeader } from './HudHeader';
import { type DensityMode, type HeaderMode, type OpacityMode, context_label, next_opacity_mode, opacity_look } from './hud_modes';
import { type SquadProfile, type VaultFriend, hud_row_keys, select_hud_friends } from './select_hud_friends';

export interface HudPanelProps {
  activeFriends?: FriendView[];
  vaultFriends?: VaultFriend[];
  activeCallParticipants?: string[] | null;
  squadProfiles?: SquadProfile[];
  isActive?: boolean;
  streamerMode?: boolean;
  onToggleStreamerMode?: () => void;
  onClose?: () => void;
  isPoppedOut?: boolean;
  contextMode?: string;
  countdownSeconds?: number | null;
  onExtendCountdown?: () => void;
  opacityMode?: OpacityMode | string;
  onCycleOpacity?: () => void;
  densityMode?: DensityMode | string;
  onToggleDensity?: () => void;
  headerMode?: HeaderMode | string;
  sensorySource?: string;
  // Accepted from callers that pass them; the panel has no use for them.
  brandName?: string;
  onDismissGlance?: () => void;
  onCycleHeaderMode?: () => void;
}

export type PipMode = 'collapsed' | 'glance' | 'active';

export function pip_mode_for(isActive: boolean, friendCount: number, contextMode: string): PipMode {
  if (!isActive || friendCount === 0) return 'collapsed';
  return contextMode === 'one_on_one_zev' || friendCount === 1 ? 'glance' : 'active';
}

function ResizeGrip() {
  return (
    <div className="absolute bottom-1 right-1 pointer-events-none opacity-40 text-slate-400" aria-hidden="true">
      <svg width="10" height="10" viewBox="0 0 10 10" fill="currentColor">
        <circle cx="8" cy="8" r="1" />
        <circle cx="4" cy="8" r="1" />
        <circle cx="8" cy="4" r="1" />
      </svg>
    </div>
  );
}

export function HudPanel({
  activeFriends = [],
  vaultFriends = [],
  activeCallParticipants,
  squadProfiles = [],
  isActive = true,
  streamerMode = false,
  onToggleStreamerMode,
  onClose,
  isPoppedOut = false,
  contextMode = 'group_voice',
  countdownSeconds = null,
  onExtendCountdown,
  opacityMode,
  onCycleOpacity,
  densityMode,
  onToggleDensity,
  headerMode = 'hover',
  sensorySource = 'local_ipc',
}: HudPanelProps) {
  const [ownOpacity, setOwnOpacity] = useState<OpacityMode>('glass');
  const [ownDensity, setOwnDensity] = useState<DensityMode>('compact');
  const friends = select_hud_friends(activeCallParticipants, vaultFriends, squadProfiles, activeFriends);
  const friendCount = friends.length;

  // A torn-off window reports how it comes and goes, and folds away when there is nobody to show.
  useEffect(() => {
    if (!isPoppedOut) return;
    const isNative = is_document_pip_available();
    const mode = pip_mode_for(isActive, friendCount, contextMode);
    if (mode === 'collapsed') collapse_window();
    telemetry_client.logPipLifecycle(mode, isNative).catch(() => undefined);
  }, [isActive, friendCount, isPoppedOut, contextMode]);

  if (!isActive || friendCount === 0) return null;

  const opacity = opacityMode ?? ownOpacity;
  const density = densityMode ?? ownDensity;
  const look = opacity_look(opacity);
  const countdown = shows_countdown(contextMode, countdownSeconds) ? countdownSeconds : undefined;
  const rowCountdown = headerMode === 'hidden' ? countdown : undefined;
  const Row = density === 'compact' ? CompactFriendRow : DetailedFriendCard;
  const keys = hud_row_keys(friends);

  return (
    <div
      className={`w-full h-fit min-h-0 flex flex-col text-slate-100 select-none overflow-hidden font-sans border rounded-2xl relative group ${look.container}`}
      data-testid="hud-panel"
    >
      {headerMode !== 'hidden' && (
        <HudHeader
          headerMode={headerMode}
          contextLabel={context_label(contextMode, friends.map((friend) => friend.name), streamerMode)}
          sensorySource={sensorySource}
          countdownSeconds={countdown}
          onExtendCountdown={onExtendCountdown}
          opacityMode={opacity}
          onCycleOpacity={onCycleOpacity ?? (() => setOwnOpacity(next_opacity_mode))}
          densityMode={density}
          onToggleDensity={onToggleDensity ?? (() => setOwnDensity((own) => (own === 'compact' ? 'normal' : 'compact')))}
          streamerMode={streamerMode}
          onToggleStreamerMode={onToggleStreamerMode}
          onClose={onClose}
        />
      )}
      <div className="p-2 space-y-1.5 overflow-hidden">
        {friends.map((friend, index) => (
          <Row
            key={keys[index]}
            friend={friend}
            rowClass={look.row}
            streamerMode={streamerMode}
            countdownSeconds={rowCountdown}
            onExtendCountdown={onExtendCountdown}
          />
        ))}
      </div>
      <ResizeGrip />
    </div>
  );
}
