import type { ReactNode } from 'react';

/**
 * A row that toggles on a click anywhere in it. The row is a label around a real
 * check box, so keyboards and screen readers get the selection for free.
 */
export function SelectableRow({
  name,
  selected,
  onToggle,
  className,
  checkboxClassName = 'sr-only',
  children,
}: {
  name: string;
  selected: boolean;
  onToggle: () => void;
  className: string;
  checkboxClassName?: string;
  children: ReactNode;
}) {
  return (
    <label className={`cursor-pointer ${className}`} data-testid="contact-row">
      <input type="checkbox" className={checkboxClassName} checked={selected} onChange={onToggle} aria-label={`Select ${name}`} />
      {children}
    </label>
  );
}
