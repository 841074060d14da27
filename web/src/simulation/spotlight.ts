import type { FriendView } from '../time/friend_view';

const DIMMED = {
  rail: 'opacity-30 grayscale-[30%] hover:opacity-90',
  lift90: 'opacity-30 hover:opacity-90',
  lift100: 'opacity-30 hover:opacity-100',
  fixed: 'opacity-30',
} as const;

export type DimKind = keyof typeof DIMMED;

/** Ordinary chat chrome fades while the spotlight is on, so the product's touchpoints stand out. */
export function dim(spotlight: boolean, kind: DimKind): string {
  return spotlight ? `transition-opacity duration-300 ${DIMMED[kind]}` : 'transition-opacity duration-300';
}

/** How a slot's friend reads inside the imitation, where streamer privacy numbers them by slot. */
export function slot_identity(friend: FriendView, slotIndex: number, streamerMode: boolean) {
  if (streamerMode) return { name: `Friend ${slotIndex + 1}`, city: 'Obfuscated' };
  return { name: friend.name, city: friend.cityName };
}
