export interface PageQuery {
  platform?: string;
  standalone: boolean;
  transparent: boolean;
  claimToken?: string;
}

export type PortalTab = 'hud-demo' | 'claim-portal' | 'csv-import' | 'friends';

export type PageView = 'contacts-sheet' | 'standalone-hud' | 'chat-simulation' | 'portal';

const CONTACTS_PLATFORMS = new Set(['ios', 'android', 'macos']);

/** Read once per page load: a new query means a new page. */
export function read_page_query(search: string): PageQuery {
  const query = new URLSearchParams(search);
  const hud = query.get('hud');
  return {
    platform: query.get('platform') || query.get('surface') || undefined,
    standalone: hud === 'standalone' || hud === 'native' || query.get('tab') === 'hud-standalone',
    transparent: query.get('transparent') === 'true' || hud === 'native',
    claimToken: query.get('token') || undefined,
  };
}

export function choose_page_view(query: PageQuery, tab: PortalTab): PageView {
  if (query.platform !== undefined && CONTACTS_PLATFORMS.has(query.platform)) return 'contacts-sheet';
  if (query.standalone) return 'standalone-hud';
  if (tab === 'hud-demo') return 'chat-simulation';
  return 'portal';
}
