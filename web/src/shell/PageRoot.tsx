import { useEffect, useState } from 'react';
import { FriendCardPortal } from '../claim/FriendCardPortal';
import { SquadDirectory } from '../directory/SquadDirectory';
import { DemoContactsSheet } from '../contacts/DemoContactsSheet';
import { HudPanel } from '../hud/HudPanel';
import { ChatSimulationView } from '../simulation/ChatSimulationView';
import type { ContextEvent } from '../net/context_event';
import { subscribe_sync_bus } from '../net/sync_bus';
import { DEMO_ACTIVE_FRIENDS, DEMO_USER_ID } from './demo_friends';
import { PortalFooter } from './PortalFooter';
import { ViewBoundary } from './ViewBoundary';
import { RosterImportView } from '../roster/RosterImportView';
import { PortalHeader } from './PortalHeader';
import { type PageQuery, type PortalTab, choose_page_view, read_page_query } from './page_query';
import { session_set } from '../lib/session_storage';

export const BRAND_NAME = 'Quorvant';

function initial_context_event(): ContextEvent {
  return {
    eventId: 'initial',
    timestamp: Date.now(),
    eventType: 'CONTEXT_ACTIVE',
    source: 'voice_channel',
    userId: DEMO_USER_ID,
    activeFriends: [...DEMO_ACTIVE_FRIENDS],
  };
}

function current_search(): string {
  return typeof window === 'undefined' ? '' : window.location.search;
}

/** A see-through HUD needs the page itself to paint nothing behind it. */
function clear_page_background(): void {
  document.documentElement.style.backgroundColor = 'transparent';
  document.body.style.backgroundColor = 'transparent';
}

function StandaloneHud({ query, event }: { query: PageQuery; event: ContextEvent }) {
  return (
    <div
      className={`w-screen h-screen flex flex-col justify-start p-1.5 ${query.transparent ? 'bg-transparent' : 'bg-[#0B0E14]'} select-none font-sans overflow-hidden`}
      data-testid="standalone-hud"
    >
      <HudPanel
        activeFriends={event.activeFriends}
        isActive
        streamerMode={false}
        brandName={BRAND_NAME}
        isPoppedOut
        contextMode="group_voice"
        densityMode="compact"
        headerMode="hover"
      />
    </div>
  );
}

function ContactsSheetScreen({ platform }: { platform: string }) {
  return (
    <div
      className={`w-screen h-screen ${platform === 'macos' ? 'bg-[#0B0E14]' : 'bg-black'} flex flex-col justify-end select-none overflow-hidden`}
      data-testid="contacts-sheet-screen"
    >
      <DemoContactsSheet platform={platform} />
    </div>
  );
}

export function PageRoot() {
  const [query] = useState(() => read_page_query(current_search()));
  // A claim link opens on the claim portal; starting there spares a frame of the simulation.
  const [tab, setTab] = useState<PortalTab>(() => (query.claimToken === undefined ? 'hud-demo' : 'claim-portal'));
  // Once the bus has spoken the page counts as live, even if the connection drops later.
  const [liveConnected, setLiveConnected] = useState(false);
  const [currentEvent, setCurrentEvent] = useState<ContextEvent>(initial_context_event);

  useEffect(
    () =>
      subscribe_sync_bus(DEMO_USER_ID, (event) => {
        setLiveConnected(true);
        setCurrentEvent(event);
      }),
    [],
  );

  useEffect(() => {
    if (query.claimToken !== undefined) session_set('claim_token', query.claimToken);
  }, [query]);

  useEffect(() => {
    if (query.transparent) clear_page_background();
  }, [query]);

  switch (choose_page_view(query, tab)) {
    case 'contacts-sheet':
      return (
        <ViewBoundary view="contacts-sheet">
          <ContactsSheetScreen platform={query.platform ?? ''} />
        </ViewBoundary>
      );
    case 'standalone-hud':
      return (
        <ViewBoundary view="standalone-hud" retryOn={currentEvent}>
          <StandaloneHud query={query} event={currentEvent} />
        </ViewBoundary>
      );
    case 'chat-simulation':
      return (
        <ViewBoundary view="chat-simulation" retryOn={currentEvent}>
          <ChatSimulationView currentEvent={currentEvent} userId={DEMO_USER_ID} brandName={BRAND_NAME} onTabChange={setTab} />
        </ViewBoundary>
      );
    case 'portal':
      return (
        <div
          className="min-h-screen flex flex-col bg-[#0B0E14] text-slate-100 selection:bg-sky-500/30 selection:text-white"
          data-testid="portal-layout"
        >
          <PortalHeader activeTab={tab} onTabChange={setTab} isLiveConnected={liveConnected} brandName={BRAND_NAME} />
          <main className="flex-1 px-4 sm:px-6 lg:px-8 py-6" data-tab={tab}>
            {/* The claim portal, roster import and squad directory mount here, one per tab; a new tab starts a new boundary. */}
            <ViewBoundary key={tab} view={tab}>
              {tab === 'claim-portal' && <FriendCardPortal brandName={BRAND_NAME} initialToken={query.claimToken} />}
              {tab === 'friends' && <SquadDirectory userId={DEMO_USER_ID} />}
              {tab === 'csv-import' && <RosterImportView userId={DEMO_USER_ID} />}
            </ViewBoundary>
          </main>
          <PortalFooter brandName={BRAND_NAME} />
        </div>
      );
  }
}
