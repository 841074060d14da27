import { Globe, Heart, Lock, ShieldCheck, Sparkles, X } from 'lucide-react';
import { type ReactNode, useId } from 'react';
import { ModalDialog } from '../lib/modal_dialog';

interface DialogFrameProps {
  title: string;
  tile: ReactNode;
  onClose: () => void;
  children: ReactNode;
}

// The overlay itself does not close the dialog: a stray click beside the panel must not lose the
// reader's place, so only the two close controls and Escape do.
function DialogFrame({ title, tile, onClose, children }: DialogFrameProps) {
  const titleId = useId();
  return (
    <ModalDialog labelledBy={titleId} onClose={onClose} overlayClassName="z-50 bg-black/75 backdrop-blur-sm" className="p-4">
      <div className="glass-panel relative m-auto w-full max-w-lg rounded-3xl border border-white/10 shadow-2xl">
        <button
          type="button"
          aria-label="Close dialog"
          onClick={onClose}
          className="absolute top-4 right-4 w-8 h-8 rounded-full flex items-center justify-center bg-white/5 border border-white/10 text-slate-400 hover:text-white hover:bg-white/10 transition-colors"
        >
          <X className="w-4 h-4" aria-hidden="true" />
        </button>
        <div className="flex items-center space-x-3 px-6 pt-6 pb-4 pr-14">
          {tile}
          <h2 id={titleId} className="text-lg font-bold text-white tracking-tight">
            {title}
          </h2>
        </div>
        <div className="px-6 max-h-[65vh] overflow-y-auto custom-scrollbar space-y-4 text-sm leading-relaxed text-slate-300">
          {children}
        </div>
        <div className="px-6 pt-4 pb-6 flex justify-end">
          <button
            type="button"
            onClick={onClose}
            className="px-4 py-2 rounded-xl text-sm font-semibold bg-white/10 border border-white/10 text-white hover:bg-white/15 transition-colors"
          >
            Close
          </button>
        </div>
      </div>
    </ModalDialog>
  );
}

function InfoBox({ icon, heading, children }: { icon: ReactNode; heading: string; children: ReactNode }) {
  return (
    <div className="p-4 rounded-2xl bg-white/5 border border-white/10">
      <div className="flex items-center space-x-2 mb-1.5 font-semibold text-white">
        {icon}
        <span>{heading}</span>
      </div>
      <div className="text-[13px] text-slate-300">{children}</div>
    </div>
  );
}

const PATRONAGE_TIERS = [
  { name: 'Coffee Tip', price: '$2.99', term: 'One-time tip' },
  { name: 'Annual Backer', price: '$4.99', term: '12-month pass' },
  { name: 'Founding Patron', price: '$9.99', term: 'Lifetime pass' },
] as const;

export function AboutDialog({ brandName, onClose }: { brandName: string; onClose: () => void }) {
  return (
    <DialogFrame
      title={`About ${brandName}`}
      onClose={onClose}
      tile={
        <div className="w-10 h-10 rounded-xl bg-brand-halverin flex items-center justify-center shadow-lg shadow-sky-500/20">
          <Sparkles className="w-5 h-5 text-white" aria-hidden="true" />
        </div>
      }
    >
      <p>
        <strong className="text-white">{brandName}</strong> is an ambient, local-first companion built for cross-border
        friend circles, gaming squads, and creative teams.
      </p>
      <InfoBox icon={<ShieldCheck className="w-4 h-4 text-emerald-400" aria-hidden="true" />} heading="Zero Relationship Data in the Cloud">
        Unlike traditional social networks, your friend lists, private notes, and contacts exist only on your personal
        devices. The cloud holds only ephemeral encrypted card drops (deleted within 72 hours) and public opt-in
        timezone lookups.
      </InfoBox>
      <InfoBox icon={<Globe className="w-4 h-4 text-brand-sky" aria-hidden="true" />} heading={'The Pure Ephemeral ("Ghost HUD") Model'}>
        When you are alone, the app occupies 0 pixels. When you join a voice call or active chat, it projects your
        friends&apos; local times and milestones beside your screen.
      </InfoBox>
      <InfoBox icon={<Heart className="w-4 h-4 text-rose-400" aria-hidden="true" />} heading="Voluntary Patronage (100% Free Core)">
        <p>
          {brandName} is 100% free with zero ads. Optional voluntary cosmetic passes directly fuel independent
          development:
        </p>
        <div className="grid grid-cols-3 gap-2 mt-3">
          {PATRONAGE_TIERS.map(({ name, price, term }) => (
            <div key={name} className="p-2.5 rounded-xl bg-black/30 border border-white/10 text-center">
              <div className="text-[11px] font-semibold text-slate-200">{name}</div>
              <div className="text-base font-extrabold text-brand-gold tabular-nums">{price}</div>
              <div className="text-[10px] text-slate-400">{term}</div>
            </div>
          ))}
        </div>
      </InfoBox>
      <p className="text-xs text-slate-400">
        Made by Tessmoor Works. {brandName} is an independent utility and is not affiliated with or endorsed by
        Discord.
      </p>
    </DialogFrame>
  );
}

const LEDGER_ROWS = [
  { item: 'Friend Lists & Notes', location: 'User Devices Only', retention: 'Permanent local', local: true },
  { item: 'Encrypted Card Drop', location: 'Encrypted Ciphertext', retention: 'Max 72 hours (purged on delivery)', local: false },
  { item: 'Self-Published City/TZ', location: 'Cloud Routing Registry', retention: 'Until /forget or withdrawal', local: false },
] as const;

export function PrivacyDialog({ onClose }: { onClose: () => void }) {
  return (
    <DialogFrame
      title="Minimal Cloud Ledger & Privacy"
      onClose={onClose}
      tile={
        <div className="w-10 h-10 rounded-xl bg-emerald-500/15 border border-emerald-500/30 flex items-center justify-center">
          <Lock className="w-5 h-5 text-emerald-400" aria-hidden="true" />
        </div>
      }
    >
      <p>
        We adhere strictly to our <strong className="text-white">Zero Backend PII</strong> and{' '}
        <strong className="text-white">Zero Relationship Data in the Cloud</strong> standard:
      </p>
      <div className="rounded-2xl border border-white/10 overflow-hidden">
        <table className="w-full text-left text-xs">
          <thead className="bg-white/5 text-slate-400">
            <tr>
              <th className="px-3 py-2 font-semibold">Data Item</th>
              <th className="px-3 py-2 font-semibold">Storage Location</th>
              <th className="px-3 py-2 font-semibold">Retention</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-white/5">
            {LEDGER_ROWS.map(({ item, location, retention, local }) => (
              <tr key={item}>
                <td className="px-3 py-2 text-slate-200">{item}</td>
                <td className={`px-3 py-2 ${local ? 'text-emerald-400 font-bold' : 'text-slate-300'}`}>{location}</td>
                <td className="px-3 py-2 text-slate-400">{retention}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <p>
        You can withdraw your Friend Card at any time using{' '}
        <code className="px-1 py-0.5 rounded bg-black/40 font-mono text-[12px] text-sky-300">/forget</code> in Discord
        or tapping Withdraw on your card.
      </p>
    </DialogFrame>
  );
}
