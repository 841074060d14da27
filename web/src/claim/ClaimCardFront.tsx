import { ArrowRight, Calendar, CircleCheck, Heart, Info, Lock, MapPin } from 'lucide-react';
import type { FormEvent, ReactNode, Ref } from 'react';
import { days_in_month } from '../time/birthday';
import type { CircadianInfo } from '../time/friend_time';
import { ClaimAvatar } from './ClaimAvatar';
import { DEMO_AVATAR_URL, DEMO_HANDLE, MONTH_OPTIONS, city_options } from './claim_form';

export interface ClaimPreview {
  zone: string;
  circadian: CircadianInfo;
  localTime: string;
}

export interface SharingChoices {
  shareWithInviter: boolean;
  allowAnnouncement: boolean;
  publishTimeZone: boolean;
}

export interface ClaimCardFrontProps {
  brandName: string;
  hidden: boolean;
  inviterName: string;
  friendName: string;
  city: string;
  birthMonth: number;
  birthDay: number;
  sharing: SharingChoices;
  preview: ClaimPreview;
  submitting: boolean;
  errorText: string | null;
  /** The error box, which takes the focus after a failed Save. */
  errorBoxRef?: Ref<HTMLDivElement>;
  /** The face's first field, which the view brings before the user when the card turns back to be edited. */
  cityRef?: Ref<HTMLSelectElement>;
  onCityChange: (city: string) => void;
  onMonthChange: (month: number) => void;
  onDayChange: (day: number) => void;
  onSharingChange: (choice: keyof SharingChoices, on: boolean) => void;
  onSubmit: (event: FormEvent<HTMLFormElement>) => void;
  onOpenAbout: () => void;
  onOpenPrivacy: () => void;
}

const SELECT_CLASSES =
  'w-full px-3.5 py-2.5 rounded-xl bg-black/40 border border-white/10 text-sm text-slate-100 focus:outline-none focus:border-brand-sky/60 focus:ring-2 focus:ring-brand-sky/20 transition-colors';

function SharingCheckbox({
  checked,
  onChange,
  children,
}: {
  checked: boolean;
  onChange: (on: boolean) => void;
  children: ReactNode;
}) {
  return (
    <label className="flex items-start space-x-2.5 cursor-pointer text-xs text-slate-300 leading-snug">
      <input
        type="checkbox"
        checked={checked}
        onChange={(event) => onChange(event.target.checked)}
        className="mt-0.5 w-4 h-4 shrink-0 rounded accent-[#5865F2]"
      />
      <span className="min-w-0">{children}</span>
    </label>
  );
}

function SlashCommand({ children }: { children: string }) {
  return <code className="px-1 py-0.5 rounded bg-black/40 font-mono text-[11px] text-sky-300">{children}</code>;
}

/**
 * A name inside a sentence (the name itself, or `children` that show it): a short one flows with
 * the words around it, a long one is cut to the line with an ellipsis instead of running out of
 * its box. The title keeps the whole name at hand.
 */
export function NameInLine({ name, children }: { name: string; children?: ReactNode }) {
  return (
    <span className="inline-block max-w-full truncate align-bottom" title={name}>
      {children ?? name}
    </span>
  );
}

function SubmitLabel({ submitting, consented, inviterName }: { submitting: boolean; consented: boolean; inviterName: string }) {
  if (submitting) return <>Encrypting &amp; Saving...</>;
  if (!consented) {
    return (
      <>
        Allow sharing with <NameInLine name={inviterName} /> to save
      </>
    );
  }
  return (
    <>
      Save My Card to <NameInLine name={inviterName}>{inviterName}&apos;s</NameInLine> Companion
    </>
  );
}

export function ClaimCardFront({ errorBoxRef, cityRef, ...props }: ClaimCardFrontProps) {
  const { brandName, hidden, inviterName, friendName, city, birthMonth, birthDay, sharing, preview } = props;
  const { circadian } = preview;
  const consented = sharing.shareWithInviter;
  return (
    <div
      className="card-front w-full glass-panel rounded-3xl p-6 sm:p-7 shadow-2xl relative border border-white/10 overflow-hidden"
      aria-hidden={hidden}
      inert={hidden}
      data-testid="claim-front"
    >
      <div
        className="absolute -top-20 -right-20 w-56 h-56 rounded-full blur-3xl opacity-30 pointer-events-none transition-colors duration-1000"
        style={{ backgroundColor: circadian.ringColorHex }}
      />

      <div className="relative flex flex-wrap items-center justify-between gap-x-3 gap-y-2 mb-5">
        <div className="flex items-center space-x-2">
          <span className="w-2 h-2 rounded-full bg-emerald-400 animate-pulse" />
          <span className="font-bold text-white">{brandName}</span>
          <span className="px-2 py-0.5 whitespace-nowrap text-[10px] font-semibold bg-brand-gold/15 text-amber-300 border border-brand-gold/30 rounded-full">
            Friend Card
          </span>
        </div>
        <div className="ml-auto flex items-center space-x-3 text-xs text-slate-400">
          <button type="button" onClick={props.onOpenAbout} className="flex items-center space-x-1 hover:text-white transition-colors">
            <Info className="w-3.5 h-3.5" aria-hidden="true" />
            <span>About</span>
          </button>
          <button type="button" onClick={props.onOpenPrivacy} className="flex items-center space-x-1 hover:text-white transition-colors">
            <Lock className="w-3.5 h-3.5" aria-hidden="true" />
            <span>Privacy</span>
          </button>
        </div>
      </div>

      <form onSubmit={props.onSubmit} className="relative space-y-5" aria-label="Friend Card">
        <div className="flex items-center justify-between gap-3 p-3 rounded-2xl bg-white/5 border border-white/10">
          <div className="flex items-center space-x-3 min-w-0">
            <ClaimAvatar src={DEMO_AVATAR_URL} name={friendName} ringColorHex={circadian.ringColorHex} />
            <div className="min-w-0">
              <div className="flex items-baseline space-x-2 min-w-0">
                <span className="font-bold text-white shrink-0 max-w-full truncate" data-testid="claim-friend-name">
                  {friendName}
                </span>
                <span className="font-mono text-[11px] text-slate-400 min-w-0 truncate">{DEMO_HANDLE}</span>
              </div>
              <div className="text-xs text-slate-400 truncate">
                Invited by <strong className="font-bold text-slate-200">{inviterName}</strong>
              </div>
            </div>
          </div>
          <span className="shrink-0 flex items-center space-x-1 px-2 py-0.5 rounded-full text-[10px] font-semibold bg-emerald-500/10 text-emerald-300 border border-emerald-500/25">
            <CircleCheck className="w-3 h-3" aria-hidden="true" />
            <span>Verified</span>
          </span>
        </div>

        {props.errorText !== null && (
          <div
            ref={errorBoxRef}
            role="alert"
            tabIndex={-1}
            className="p-3 rounded-xl bg-rose-500/10 border border-rose-500/30 text-rose-300 text-xs break-words"
          >
            {props.errorText}
          </div>
        )}

        <div className="space-y-2">
          <div className="flex items-center justify-between">
            <label htmlFor="claim-city" className="flex items-center space-x-1.5 text-sm font-semibold text-slate-200">
              <MapPin className="w-4 h-4 text-brand-sky" aria-hidden="true" />
              <span>Your Home City</span>
            </label>
            <span className="text-[10px] text-slate-500">Auto-detected via Intl API</span>
          </div>
          <select ref={cityRef} id="claim-city" value={city} onChange={(event) => props.onCityChange(event.target.value)} className={SELECT_CLASSES}>
            {city_options(city).map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
          <div className="flex items-center justify-between gap-3 p-3 rounded-xl bg-black/30 border border-white/5" data-testid="claim-preview">
            <div className="flex items-center space-x-2.5 min-w-0">
              <span className="text-xl" aria-hidden="true">
                {circadian.emoji}
              </span>
              <div className="min-w-0">
                <div className="text-sm font-semibold text-white truncate">{city}</div>
                <div className="text-[11px] text-slate-400">{circadian.label}</div>
              </div>
            </div>
            <div className="text-right shrink-0">
              <div
                className="font-mono font-bold text-lg tabular-nums transition-colors duration-1000"
                style={{ color: circadian.ringColorHex }}
                data-testid="claim-local-time"
              >
                {preview.localTime}
              </div>
              <div className="font-mono text-[10px] text-slate-500">IANA: {preview.zone}</div>
            </div>
          </div>
        </div>

        <div className="space-y-2">
          <div className="flex items-center justify-between">
            <span className="flex items-center space-x-1.5 text-sm font-semibold text-slate-200">
              <Calendar className="w-4 h-4 text-brand-gold" aria-hidden="true" />
              <span>Birthday (Month &amp; Day)</span>
            </span>
            <span className="text-[10px] text-slate-500">We never ask for your birth year</span>
          </div>
          <div className="grid grid-cols-2 gap-3">
            <select
              aria-label="Birth month"
              value={birthMonth}
              onChange={(event) => props.onMonthChange(Number.parseInt(event.target.value, 10))}
              className={SELECT_CLASSES}
            >
              {MONTH_OPTIONS.map(({ value, label }) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
            <select
              aria-label="Birth day"
              value={birthDay}
              onChange={(event) => props.onDayChange(Number.parseInt(event.target.value, 10))}
              className={SELECT_CLASSES}
            >
              {Array.from({ length: days_in_month(birthMonth) }, (_, index) => index + 1).map((day) => (
                <option key={day} value={day}>
                  Day {day}
                </option>
              ))}
            </select>
          </div>
        </div>

        {/* A fieldset is otherwise as wide as the longest name in it. */}
        <fieldset className="min-w-0 p-4 rounded-2xl bg-white/[0.03] border border-white/10 space-y-3">
          <legend className="sr-only">Sharing &amp; Privacy Controls</legend>
          <div className="text-[11px] font-semibold uppercase tracking-wider text-slate-400" aria-hidden="true">
            Sharing &amp; Privacy Controls
          </div>
          <SharingCheckbox checked={consented} onChange={(on) => props.onSharingChange('shareWithInviter', on)}>
            Share city &amp; birthday with{' '}
            <NameInLine name={inviterName}>
              <strong className="font-bold text-white">{inviterName}</strong>
            </NameInLine>{' '}
            (end-to-end encrypted)
          </SharingCheckbox>
          <SharingCheckbox checked={sharing.allowAnnouncement} onChange={(on) => props.onSharingChange('allowAnnouncement', on)}>
            Allow birthday announcement in mutual squad servers at your local midnight
          </SharingCheckbox>
          <SharingCheckbox checked={sharing.publishTimeZone} onChange={(on) => props.onSharingChange('publishTimeZone', on)}>
            Publish timezone to Discord <SlashCommand>/when</SlashCommand> &amp; <SlashCommand>/time</SlashCommand> lookups
          </SharingCheckbox>
        </fieldset>

        <button
          type="submit"
          data-testid="claim-submit"
          disabled={props.submitting || !consented}
          className="w-full flex items-center justify-center space-x-2 px-4 py-3.5 rounded-2xl bg-brand-halverin text-white text-sm font-bold shadow-lg shadow-sky-500/25 border border-white/20 hover:brightness-110 transition-all disabled:opacity-60 disabled:cursor-not-allowed"
        >
          <Heart className="w-4 h-4 shrink-0" aria-hidden="true" />
          <span className="min-w-0">
            <SubmitLabel submitting={props.submitting} consented={consented} inviterName={inviterName} />
          </span>
          <ArrowRight className="w-4 h-4 shrink-0" aria-hidden="true" />
        </button>

        <div className="text-center space-y-1.5">
          <div className="text-[11px] text-slate-500">100% Free • No password required • You can update or withdraw anytime</div>
          <div className="text-[11px] text-slate-400 space-x-2">
            <button type="button" onClick={props.onOpenAbout} className="underline underline-offset-2 hover:text-white">
              About {brandName}
            </button>
            <span aria-hidden="true">•</span>
            <button type="button" onClick={props.onOpenPrivacy} className="underline underline-offset-2 hover:text-white">
              Zero-Cloud Privacy Policy
            </button>
          </div>
        </div>
      </form>
    </div>
  );
}
