import { ChevronDown, Headphones, Hash, MessageSquare, MicOff, PhoneOff, Settings, Volume2 } from 'lucide-react';
import { FriendAvatar } from '../hud/FriendAvatar';
import { LOCAL_USER, PARTICIPANT_TIME_CHIPS, PROMO_TILE, SERVER_NAME, TEXT_CHANNEL, TEXT_CHANNEL_GROUPS, VOICE_CHANNEL } from './demo_content';
import type { FriendSlots } from './friend_slots';
import type { SimulationState } from './simulation_state';
import { dim, slot_identity } from './spotlight';
import type { SimulationActions } from './use_simulation';

interface ColumnProps {
  state: SimulationState;
  actions: SimulationActions;
  slots: FriendSlots;
}

const SLOT_OUTLINES = ['border-indigo-500/40', 'border-emerald-500/40', 'border-indigo-500/40'] as const;

function ChannelGroups({ spotlight }: { spotlight: boolean }) {
  return (
    <>
      {TEXT_CHANNEL_GROUPS.map((group) => {
        const current = group.channels.includes(TEXT_CHANNEL);
        return (
          <div key={group.title} className={`mb-3 ${current ? '' : dim(spotlight, 'lift90')}`}>
            <div className="flex items-center px-1 mb-1 text-[11px] font-bold uppercase tracking-wide text-slate-400">
              <ChevronDown className="w-3 h-3 mr-0.5" aria-hidden="true" />
              {group.title}
            </div>
            {group.channels.map((channel, index) => {
              const isCurrent = channel === TEXT_CHANNEL;
              const afterCurrent = current && index > group.channels.indexOf(TEXT_CHANNEL);
              return (
                <div
                  key={channel}
                  className={`flex items-center px-2 py-1 rounded text-sm ${isCurrent ? 'bg-white/10 text-white' : 'text-slate-400'} ${afterCurrent ? dim(spotlight, 'lift90') : ''}`}
                >
                  <Hash className="w-4 h-4 mr-1.5 text-slate-500" aria-hidden="true" />
                  {channel}
                </div>
              );
            })}
          </div>
        );
      })}
    </>
  );
}

function VoiceChannel({ state, actions, slots }: ColumnProps) {
  const active = state.contextMode === 'group_voice';
  return (
    <div
      className={`rounded-lg border p-1.5 transition-opacity ${active ? 'border-emerald-500/40 bg-emerald-500/10' : 'border-white/10 opacity-60 hover:opacity-100 cursor-pointer'}`}
      onClick={active ? undefined : actions.join_group_call}
      data-testid="voice-channel"
    >
      <div className="flex items-center justify-between px-1 text-sm">
        <span className="flex items-center min-w-0 truncate text-slate-200">
          <Volume2 className={`w-4 h-4 mr-1.5 shrink-0 ${active ? 'text-emerald-400 animate-pulse' : 'text-slate-500'}`} aria-hidden="true" />
          {VOICE_CHANNEL}
        </span>
        <span className={`shrink-0 ml-1 whitespace-nowrap text-[9px] px-1.5 py-0.5 rounded font-semibold ${active ? 'bg-emerald-500/20 text-emerald-300' : 'bg-white/10 text-slate-300'}`}>
          {active ? 'HUD Roster Active' : 'Click to Join'}
        </span>
      </div>
      {active && (
        <div className="mt-1.5 space-y-1">
          <div className="flex items-center px-1 py-0.5 text-xs text-slate-300">
            <span className="w-6 h-6 rounded-full bg-[#5865F2] flex items-center justify-center text-[9px] font-bold text-white mr-2">
              {LOCAL_USER.initials}
            </span>
            <span className="flex-1">{LOCAL_USER.name}</span>
            <MicOff className="w-3.5 h-3.5 text-rose-400" aria-label="Muted" />
          </div>
          {slots.map((friend, index) => {
            const shown = slot_identity(friend, index, state.streamerMode);
            const glance = index === 0;
            return (
              <div
                key={index}
                className={`flex items-center px-1 py-1 rounded border ${SLOT_OUTLINES[index]} ${glance ? 'cursor-pointer hover:bg-indigo-500/10' : ''}`}
                title={glance ? 'Click to trigger 1:1 glance with Zev (Starts 180s timer, shows only Zev on Web HUD)' : undefined}
                onClick={
                  glance
                    ? (event) => {
                        event.stopPropagation();
                        actions.start_glance();
                      }
                    : undefined
                }
                data-testid="voice-participant"
              >
                <FriendAvatar
                  src={friend.avatarUrl}
                  name={shown.name}
                  ringColorHex={friend.circadianInfo?.ringColorHex}
                  emoji={friend.circadianInfo?.emoji}
                  size="xs"
                  className="mr-2"
                />
                <div className="flex-1 min-w-0 leading-tight">
                  <div className="text-xs font-semibold text-white truncate">{shown.name}</div>
                  <div className="text-[10px] text-slate-400 truncate">
                    {shown.city} · {friend.formattedLocalTime}
                  </div>
                </div>
                <span className="text-[9px] font-mono text-slate-500 ml-1">{PARTICIPANT_TIME_CHIPS[index]}</span>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}

function VoiceStatusStrip({ state, actions, slots }: ColumnProps) {
  if (state.contextMode === 'group_voice') {
    const names = slots.map((friend, index) => slot_identity(friend, index, state.streamerMode).name).join(', ');
    return (
      <div className="flex items-center justify-between px-2 py-1.5 border-t border-white/5 bg-[#232428]">
        <div className="min-w-0">
          <div className="flex items-center text-xs font-bold text-emerald-400">
            <Volume2 className="w-3.5 h-3.5 mr-1 animate-pulse" aria-hidden="true" />
            Voice Connected
          </div>
          <div className="text-[10px] text-slate-400 truncate">
            {VOICE_CHANNEL} / {names}
          </div>
        </div>
        <button
          type="button"
          title="Disconnect (Collapses Web HUD to 0 pixels)"
          onClick={actions.go_idle}
          className="p-1.5 rounded hover:bg-white/10 text-slate-300"
        >
          <PhoneOff className="w-4 h-4" aria-hidden="true" />
        </button>
      </div>
    );
  }
  if (state.contextMode === 'one_on_one_zev') {
    return (
      <div className="flex items-center justify-between px-2 py-1.5 border-t border-white/5 bg-[#232428]">
        <div className="min-w-0">
          <div className="flex items-center text-xs font-bold text-sky-400">
            <MessageSquare className="w-3.5 h-3.5 mr-1 animate-pulse" aria-hidden="true" />
            1:1 Glance: @Zev
          </div>
          <div className="text-[10px] text-slate-400">
            Auto-dismiss in <b className="text-slate-200 tabular-nums">{state.countdown}s</b>
          </div>
        </div>
        <div className="flex items-center space-x-1">
          <button
            type="button"
            title="Extend glance by 180s (+3m)"
            onClick={actions.extend_countdown}
            className="px-1.5 py-0.5 rounded text-[10px] font-bold bg-sky-500/20 text-sky-300 hover:bg-sky-500/30"
          >
            +3m
          </button>
          <button
            type="button"
            title="Dismiss glance back to 0px"
            onClick={actions.go_idle}
            className="px-1.5 py-0.5 rounded text-[10px] text-slate-300 hover:bg-white/10"
          >
            ✕
          </button>
        </div>
      </div>
    );
  }
  return null;
}

export function ChannelColumn(props: ColumnProps) {
  const spotlight = props.state.spotlight;
  return (
    <div className="w-60 shrink-0 bg-[#2B2D31] flex flex-col min-h-0">
      <div className="h-12 shrink-0 px-4 flex items-center justify-between border-b border-black/30 font-bold text-white shadow-sm">
        <span className="truncate">{SERVER_NAME}</span>
        <ChevronDown className="w-4 h-4 text-slate-400" aria-hidden="true" />
      </div>
      <div className="flex-1 min-h-0 overflow-y-auto custom-scrollbar px-2 py-3">
        <ChannelGroups spotlight={spotlight} />
        <div className={`mb-3 mx-1 rounded-lg bg-gradient-to-r from-fuchsia-600/30 to-indigo-600/30 border border-white/10 p-2 ${dim(spotlight, 'lift90')}`}>
          <div className="text-[11px] font-bold text-white">{PROMO_TILE.title}</div>
          <div className="text-[10px] text-slate-300">{PROMO_TILE.text}</div>
        </div>
        <div className="px-1 mb-1 text-[11px] font-bold uppercase tracking-wide text-slate-400">Voice Channels</div>
        <VoiceChannel {...props} />
      </div>
      <VoiceStatusStrip {...props} />
      <div className="h-[52px] shrink-0 flex items-center px-2 bg-[#232428]">
        <span className="w-8 h-8 rounded-full bg-[#5865F2] flex items-center justify-center text-[11px] font-bold text-white mr-2">
          {LOCAL_USER.initials}
        </span>
        <div className="flex-1 min-w-0 leading-tight">
          <div className="text-xs font-semibold text-white truncate">{LOCAL_USER.name}</div>
          <div className="text-[10px] text-slate-400 truncate">{LOCAL_USER.handle}</div>
        </div>
        <button type="button" title="Mute" className="p-1.5 rounded hover:bg-white/10 text-slate-400">
          <MicOff className="w-4 h-4" aria-hidden="true" />
        </button>
        <button type="button" title="Deafen" className="p-1.5 rounded hover:bg-white/10 text-slate-400">
          <Headphones className="w-4 h-4" aria-hidden="true" />
        </button>
        <button type="button" title="User Settings" className="p-1.5 rounded hover:bg-white/10 text-slate-400">
          <Settings className="w-4 h-4" aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}
