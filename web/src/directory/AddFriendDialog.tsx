import { type FormEvent, type ReactNode, useLayoutEffect, useRef } from 'react';
import { ModalDialog } from '../lib/modal_dialog';
import { present_outcome } from '../lib/present_outcome';

/** The dialog's city list: the value sent, then the label shown. */
export const DIRECTORY_CITY_OPTIONS: readonly { value: string; label: string }[] = [
  { value: 'Tokyo', label: 'Tokyo (Japan)' },
  { value: 'Taipei', label: 'Taipei (Taiwan)' },
  { value: 'London', label: 'London (UK)' },
  { value: 'New York', label: 'New York (USA)' },
  { value: 'San Francisco', label: 'San Francisco (USA)' },
  { value: 'Paris', label: 'Paris (France)' },
  { value: 'Berlin', label: 'Berlin (Germany)' },
  { value: 'Sydney', label: 'Sydney (Australia)' },
];

export interface FriendForm {
  name: string;
  cityName: string;
  /** NaN while the field is empty. */
  birthMonth: number;
  birthDay: number;
}

export const INITIAL_FRIEND_FORM: FriendForm = { name: '', cityName: 'Tokyo', birthMonth: 10, birthDay: 10 };

export interface AddFriendDialogProps {
  form: FriendForm;
  /** Why the last submit failed, shown until the next one. */
  errorText: string | null;
  onFormChange: (form: FriendForm) => void;
  onCancel: () => void;
  onSubmit: () => void;
}

const FIELD = 'w-full px-3 py-2 rounded-xl bg-black/40 border border-white/10 text-white text-xs focus:outline-none focus:border-violet-500';
const LABEL = 'block text-[11px] font-semibold text-slate-400 mb-1';

function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div>
      <label htmlFor={id} className={LABEL}>
        {label}
      </label>
      {children}
    </div>
  );
}

function DateField({ id, label, value, max, onChange }: { id: string; label: string; value: number; max: number; onChange: (value: number) => void }) {
  return (
    <Field id={id} label={label}>
      {/* Required: an emptied field would otherwise go out as null. */}
      <input
        id={id}
        type="number"
        required
        min={1}
        max={max}
        value={Number.isNaN(value) ? '' : value}
        onChange={(event) => onChange(Number.parseInt(event.target.value, 10))}
        className={FIELD}
      />
    </Field>
  );
}

export function AddFriendDialog({ form, errorText, onFormChange, onCancel, onSubmit }: AddFriendDialogProps) {
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit();
  };
  const nameRef = useRef<HTMLInputElement>(null);
  const errorRef = useRef<HTMLParagraphElement>(null);
  // Enter in the name field sends the form from its head, while the words show near its foot,
  // below a small window; a button press sends it from beside them. Either way they are brought
  // into view. Each submit clears the words first, so the same words again show anew.
  useLayoutEffect(() => {
    if (errorText !== null && errorRef.current) return present_outcome(errorRef.current);
  }, [errorText]);
  return (
    <ModalDialog labelledBy="add-friend-title" onClose={onCancel} initialFocus={nameRef} overlayClassName="bg-black/70 backdrop-blur-sm z-50" className="p-4">
      <div className="glass-panel m-auto p-6 rounded-3xl max-w-md w-full border border-white/10 shadow-2xl">
        <h3 id="add-friend-title" className="text-lg font-bold text-white mb-4">
          Add Friend to Roster
        </h3>
        <form onSubmit={submit} className="space-y-4">
          <Field id="add-friend-name" label="Friend Name">
            <input
              ref={nameRef}
              id="add-friend-name"
              type="text"
              required
              placeholder="e.g. Zev"
              value={form.name}
              onChange={(event) => onFormChange({ ...form, name: event.target.value })}
              className={FIELD}
            />
          </Field>
          <Field id="add-friend-city" label="Home City">
            <select
              id="add-friend-city"
              value={form.cityName}
              onChange={(event) => onFormChange({ ...form, cityName: event.target.value })}
              className={FIELD}
            >
              {DIRECTORY_CITY_OPTIONS.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </select>
          </Field>
          <div className="grid grid-cols-2 gap-3">
            <DateField
              id="add-friend-month"
              label="Birth Month"
              value={form.birthMonth}
              max={12}
              onChange={(birthMonth) => onFormChange({ ...form, birthMonth })}
            />
            <DateField
              id="add-friend-day"
              label="Birth Day"
              value={form.birthDay}
              max={31}
              onChange={(birthDay) => onFormChange({ ...form, birthDay })}
            />
          </div>
          {errorText !== null && (
            // The overlay dims the portal's header without hiding it: the words keep clear of it as the page's own do.
            <p ref={errorRef} role="alert" tabIndex={-1} className="scroll-mt-[4.5rem] p-3 rounded-xl bg-rose-500/10 border border-rose-500/30 text-rose-300 text-xs break-words">
              {errorText}
            </p>
          )}
          <div className="flex justify-end space-x-2 pt-2">
            <button
              type="button"
              onClick={onCancel}
              className="px-4 py-2 rounded-xl text-slate-400 hover:text-white hover:bg-white/5 text-xs font-medium transition-colors"
            >
              Cancel
            </button>
            <button
              type="submit"
              className="px-4 py-2 rounded-xl bg-gradient-to-r from-[#5865F2] to-[#38BDF8] hover:opacity-95 text-white text-xs font-bold shadow-lg shadow-sky-500/25 border border-white/15 transition-all"
            >
              Add Friend
            </button>
          </div>
        </form>
      </div>
    </ModalDialog>
  );
}
