// The imitated chat client's own texts: demonstration content, none of it live.
export const SERVER_NAME = 'Timezone Travelers';
export const TEXT_CHANNEL = 'general';
export const VOICE_CHANNEL = 'Squad Lounge';
export const LOCAL_USER = { name: 'Ari', initials: 'AR', handle: 'ari.dev' };
export const GROUP_CALL_TITLE = `Group Call: ${VOICE_CHANNEL} voice with Zev, Maya & Lin (Shows all three on Web HUD)`;

export interface MockMessage {
  author: string;
  initials: string;
  colour: string;
  time: string;
  text: string;
}

export const MOCK_MESSAGES: readonly MockMessage[] = [
  { author: 'Maya', initials: 'MA', colour: 'bg-emerald-600', time: 'Today at 6:02 PM', text: 'Anyone up for ranked later? I am around until midnight my time.' },
  { author: 'Lin', initials: 'LI', colour: 'bg-indigo-600', time: 'Today at 6:05 PM', text: 'Off to bed soon, ping me tomorrow morning.' },
  { author: 'Zev', initials: 'ZE', colour: 'bg-sky-600', time: 'Today at 6:11 PM', text: 'Same here, it is getting late in Tokyo. Birthday stream this weekend though!' },
];

export const TEXT_CHANNEL_GROUPS: readonly { title: string; channels: readonly string[] }[] = [
  { title: 'Information', channels: ['welcome', 'announcements'] },
  { title: 'Text Channels', channels: [TEXT_CHANNEL, 'clips', 'off-topic'] },
];

export const SERVER_RAIL: readonly { initials: string; colour: string }[] = [
  { initials: 'TT', colour: 'bg-[#5865F2]' },
  { initials: 'GD', colour: 'bg-emerald-600' },
  { initials: 'LF', colour: 'bg-rose-600' },
  { initials: 'AR', colour: 'bg-amber-600' },
];

/** The participant rows' static time chips, by slot. */
export const PARTICIPANT_TIME_CHIPS = ['2h 14m', '2h 14m', '48m'] as const;

export const PROMO_TILE = { title: 'Boost this server', text: 'Unlock animated banners and HD streaming for the squad.' };
