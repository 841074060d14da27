import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DemoContactsSheet } from './DemoContactsSheet';


describe('DemoContactsSheet', () => {
  it('alerts the number imported and stays open', () => {
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    render(<DemoContactsSheet platform="ios" />);
    // The demo friend is named by first name only, so every demo contact starts selected.
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Omar Haddad' }));
    fireEvent.click(screen.getByRole('button', { name: 'Done (3)' }));
    expect(alert).toHaveBeenCalledWith('Imported 3 contacts to vault!');
    expect(screen.getByRole('dialog', { name: 'Import Contacts' })).toBeInTheDocument();
    vi.unstubAllGlobals();
  });
});
