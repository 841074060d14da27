import { type FormEvent, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { present_outcome } from '../lib/present_outcome';
import { useInFlight } from '../lib/use_in_flight';
import { fetch_claim, submit_claim } from '../net/rest_client';
import { circadian_info, format_local_time } from '../time/friend_time';
import {
  DEMO_FRIEND_NAME,
  DEMO_INVITER_NAME,
  type InvitationNames,
  build_friend_card_claim,
  card_link,
  claim_token_or_manual,
  failure_message,
  fit_day_to_month,
  names_from_lookup,
  preview_zone,
  read_city_preset,
} from './claim_form';
import { ClaimCardBack } from './ClaimCardBack';
import { ClaimCardFront, type ClaimPreview, type SharingChoices } from './ClaimCardFront';
import { AboutDialog, PrivacyDialog } from './PortalDialogs';
import { useTickingClock } from './useTickingClock';

export interface FriendCardPortalProps {
  initialToken?: string;
  brandName?: string;
}

const PREVIEW_PERIOD_MS = 1_000;

const WITHDRAW_ALERT = 'Your Friend Card has been revoked and removed from all friend vaults.';

function show_alert(message: string): void {
  if (typeof window !== 'undefined' && typeof window.alert === 'function') window.alert(message);
}

export function FriendCardPortal({ initialToken, brandName = 'Quorvant' }: FriendCardPortalProps) {
  const [token] = useState(initialToken ?? '');
  const [names, setNames] = useState<InvitationNames>({ inviterName: DEMO_INVITER_NAME, friendName: DEMO_FRIEND_NAME });
  const [preset] = useState(read_city_preset);
  const [city, setCity] = useState(preset.city);
  const [birthMonth, setBirthMonth] = useState(10);
  // The day as the user chose it; a shorter month shows and sends its last day instead.
  const [chosenDay, setChosenDay] = useState(10);
  const birthDay = fit_day_to_month(chosenDay, birthMonth);
  const [sharing, setSharing] = useState<SharingChoices>({
    shareWithInviter: true,
    allowAnnouncement: true,
    publishTimeZone: true,
  });
  const [flipped, setFlipped] = useState(false);
  const [aboutOpen, setAboutOpen] = useState(false);
  const [privacyOpen, setPrivacyOpen] = useState(false);
  const [errorText, setErrorText] = useState<string | null>(null);
  const now = useTickingClock(PREVIEW_PERIOD_MS);
  const { busy: submitting, run: run_submit } = useInFlight();
  // What the last press of Save, Edit Details or Withdraw Card led to: the card saved, the words why
  // not, or the form turned back. A new record each time, so the same failure twice is brought
  // before the user twice.
  const [outcome, setOutcome] = useState<{ shown: 'saved' | 'refused' | 'form' } | null>(null);
  const errorBox = useRef<HTMLDivElement>(null);
  const backFace = useRef<HTMLDivElement>(null);
  const savedHeading = useRef<HTMLHeadingElement>(null);
  const cityField = useRef<HTMLSelectElement>(null);

  // Save sits at the foot of a form taller than a small window, its outcome at the head; the back
  // face's buttons sit halfway down, and the form they turn back to is taken up at its first field,
  // which comes into view with its label even where the whole face cannot.
  useLayoutEffect(() => {
    if (outcome === null) return;
    const [words, top] = {
      saved: [savedHeading.current, backFace.current],
      refused: [errorBox.current, errorBox.current],
      form: [cityField.current, cityField.current?.parentElement ?? null],
    }[outcome.shown];
    if (words && top) return present_outcome(words, top);
  }, [outcome]);

  // Answers that arrive after the portal was left must change nothing.
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (token === '') return;
    let live = true;
    fetch_claim(token).then(
      (answer) => {
        if (live) setNames((current) => names_from_lookup(answer, current));
      },
      (reason: unknown) => {
        if (live) setErrorText(failure_message(reason));
      },
    );
    return () => {
      live = false;
    };
  }, [token]);

  const zone = preview_zone(city, preset);
  const preview: ClaimPreview = {
    zone,
    circadian: circadian_info(zone, now),
    localTime: format_local_time(zone, now),
  };

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (city === '' || !sharing.shareWithInviter) return;
    await run_submit(async () => {
      setErrorText(null);
      try {
        await submit_claim(claim_token_or_manual(token), build_friend_card_claim(names.friendName, city, birthMonth, birthDay));
        if (!mounted.current) return;
        setFlipped(true);
        setOutcome({ shown: 'saved' });
      } catch (reason) {
        if (!mounted.current) return;
        // The card only claims to be saved when the server took it.
        setErrorText(failure_message(reason));
        setOutcome({ shown: 'refused' });
      }
    });
  }

  function turn_to_form() {
    setFlipped(false);
    setOutcome({ shown: 'form' });
  }

  function withdraw() {
    show_alert(WITHDRAW_ALERT);
    turn_to_form();
  }

  return (
    <div className="max-w-md mx-auto py-4 sm:py-8 px-4 relative">
      <div className="card-perspective">
        <div className={`card-flipper relative w-full${flipped ? ' card-flipped' : ''}`} data-testid="claim-card">
          <ClaimCardFront
            brandName={brandName}
            hidden={flipped}
            inviterName={names.inviterName}
            friendName={names.friendName}
            city={city}
            birthMonth={birthMonth}
            birthDay={birthDay}
            sharing={sharing}
            preview={preview}
            submitting={submitting}
            errorText={errorText}
            errorBoxRef={errorBox}
            cityRef={cityField}
            onCityChange={setCity}
            onMonthChange={setBirthMonth}
            onDayChange={setChosenDay}
            onSharingChange={(choice, on) => setSharing((current) => ({ ...current, [choice]: on }))}
            onSubmit={(event) => void submit(event)}
            onOpenAbout={() => setAboutOpen(true)}
            onOpenPrivacy={() => setPrivacyOpen(true)}
          />
          <ClaimCardBack
            brandName={brandName}
            hidden={!flipped}
            inviterName={names.inviterName}
            city={city}
            cardLink={card_link(names.friendName)}
            faceRef={backFace}
            headingRef={savedHeading}
            preview={preview}
            onEdit={turn_to_form}
            onWithdraw={withdraw}
          />
        </div>
      </div>
      {aboutOpen && <AboutDialog brandName={brandName} onClose={() => setAboutOpen(false)} />}
      {privacyOpen && <PrivacyDialog onClose={() => setPrivacyOpen(false)} />}
    </div>
  );
}
