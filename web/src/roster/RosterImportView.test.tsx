import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { import_roster_csv } from '../net/rest_client';
import { lay_out_at } from '../test/short_window';
import { parse_off_thread } from './parse_off_thread';
import { type RosterParse, parse_roster_csv } from './parse_roster_csv';
import { RosterImportView } from './RosterImportView';
import { ROSTER_SAMPLE_CSV } from './roster_sample';

vi.mock('../net/rest_client', () => ({ import_roster_csv: vi.fn() }));
vi.mock('./parse_off_thread', async (original) => ({
  parse_off_thread: vi.fn((await original<typeof import('./parse_off_thread')>()).parse_off_thread),
}));

const send = vi.mocked(import_roster_csv);

beforeEach(() => {
  send.mockReset();
});

const text_area = () => screen.getByLabelText('Paste CSV or Edit Below:');
const type_csv = (text: string) => fireEvent.change(text_area(), { target: { value: text } });
const submit_button = () => screen.getByRole('button', { name: /Friends to Directory|Importing|Reading sheet/ });
const result_box = () => screen.queryByTestId('roster-result');

async function submit() {
  await act(async () => {
    fireEvent.click(submit_button());
  });
}

describe('RosterImportView', () => {
  it('opens on the sample: five previewed rows, no warnings, a button for five', () => {
    render(<RosterImportView userId="demo-discord-user" />);
    expect(text_area()).toHaveValue(ROSTER_SAMPLE_CSV);
    expect(screen.getByText('Parsed Friends Preview (5 valid records):')).toBeInTheDocument();
    const rows = within(screen.getByTestId('roster-preview')).getAllByRole('row');
    expect(rows.map((row) => row.textContent)).toEqual([
      'NameCityResolved TimezoneBirthday',
      'AikoTokyoAsia/Tokyo3/14',
      'MarcusNew YorkAmerica/New_York7/22',
      'PriyaLondonEurope/London11/5',
      'LukasBerlinEurope/Berlin1/30',
      'MeiSingaporeAsia/Singapore9/18',
    ]);
    expect(screen.queryByTestId('roster-warnings')).toBeNull();
    expect(submit_button()).toHaveTextContent('Import 5 Friends to Directory');
  });

  it('follows the text: warnings with plural wording, the preview and the count', () => {
    render(<RosterImportView userId="u" />);
    type_csv('Name,City,Birthday\nAna,Atlantis,1996-10-10\nBo,Tokyo');
    expect(screen.getByTestId('roster-warnings')).toHaveTextContent(
      'Found 1 formatting warnings:• Line 3: expected at least 3 columns (Name, City, Birthday), found 2',
    );
    expect(screen.getByText('Parsed Friends Preview (1 valid records):')).toBeInTheDocument();
    expect(within(screen.getByTestId('roster-preview')).getByText('UTC')).toBeInTheDocument();
    expect(submit_button()).toHaveTextContent('Import 1 Friends to Directory');
  });

  it.each([['   '], ['Name,City,Birthday']])('offers no import for %j', (text) => {
    render(<RosterImportView userId="u" />);
    type_csv(text);
    expect(screen.queryByTestId('roster-preview')).toBeNull();
    expect(submit_button()).toBeDisabled();
    expect(screen.queryByTestId('roster-warnings')?.textContent ?? '').toBe(text.trim() === '' ? 'Found 1 formatting warnings:• CSV content is empty' : '');
  });

  it('sends the text exactly as typed and puts the sample back on request', async () => {
    send.mockResolvedValue({ importedCount: 2 });
    const onImportComplete = vi.fn();
    render(<RosterImportView userId="demo-discord-user" onImportComplete={onImportComplete} />);
    // A text area keeps line feeds only; everything else goes out untouched.
    const pasted = '\uFEFFname,city,birthday\n\n  "Doe, Jane",NYC,07/14 \nBo,Paris,1/2\n';
    type_csv(pasted);
    await submit();
    expect(send).toHaveBeenCalledWith('demo-discord-user', pasted);
    expect(result_box()).toHaveTextContent('Successfully imported 2 friends!');
    expect(result_box()).toHaveAttribute('role', 'status');
    expect(onImportComplete).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Reset to Sample' }));
    expect(text_area()).toHaveValue(ROSTER_SAMPLE_CSV);
    expect(result_box()).toHaveTextContent('Successfully imported 2 friends!');
  });

  it.each([
    [{ importedCount: 0 }, 'Successfully imported 0 friends!'],
    [{ importedCount: 7 }, 'Successfully imported 7 friends!'],
    [{}, 'Successfully imported 5 friends!'],
    [{ importedCount: '7' }, 'Successfully imported 5 friends!'],
    [null, 'Successfully imported 5 friends!'],
  ])('reports the answer %j as %j', async (answer, message) => {
    send.mockResolvedValue(answer);
    render(<RosterImportView userId="u" />);
    await submit();
    expect(result_box()).toHaveTextContent(message);
  });

  it.each([
    [new Error('Owner not found'), 'Import failed: Owner not found'],
    [new Error('Failed to import CSV'), 'Import failed: Failed to import CSV'],
    [new TypeError('Failed to fetch'), 'Import failed: No connection to the server'],
  ])('shows the failure %s as a warning, not a success', async (error, message) => {
    send.mockRejectedValue(error);
    const onImportComplete = vi.fn();
    render(<RosterImportView userId="u" onImportComplete={onImportComplete} />);
    await submit();
    expect(result_box()).toHaveTextContent(message);
    expect(result_box()).toHaveAttribute('role', 'alert');
    expect(onImportComplete).not.toHaveBeenCalled();
    expect(submit_button()).toBeEnabled();
  });

  it('blocks a second submit while one is under way and clears the old result', async () => {
    let answer: (value: unknown) => void = () => {};
    send.mockResolvedValueOnce({ importedCount: 1 }).mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    render(<RosterImportView userId="u" />);
    await submit();
    expect(result_box()).not.toBeNull();
    await submit();
    expect(result_box()).toBeNull();
    expect(submit_button()).toHaveTextContent('Importing...');
    expect(submit_button()).toBeDisabled();
    // The count belongs to the text sent, not to what is typed meanwhile.
    type_csv('Ana,Tokyo,1/1');
    await act(async () => answer({}));
    expect(result_box()).toHaveTextContent('Successfully imported 5 friends!');
    expect(send).toHaveBeenCalledTimes(2);
  });

  it('sends one import for two clicks in the same task', async () => {
    send.mockImplementation(() => new Promise(() => {}));
    render(<RosterImportView userId="u" />);
    await act(async () => {
      submit_button().click();
      submit_button().click();
    });
    expect(send).toHaveBeenCalledTimes(1);
  });

  /** `count` valid lines, then as many without a birthday. */
  function big_sheet(count: number): string {
    const lines = ['Name,City,Birthday'];
    for (let i = 0; i < count; i++) lines.push(`Friend ${i},Tokyo,${(i % 12) + 1}/1`);
    for (let i = 0; i < count; i++) lines.push(`Nobody ${i},Tokyo`);
    return lines.join('\n');
  }

  it('draws a window of a long preview and of its warnings, counting them all', () => {
    render(<RosterImportView userId="u" />);
    type_csv(big_sheet(1500));
    expect(screen.getByText('Parsed Friends Preview (1500 valid records):')).toBeInTheDocument();
    expect(screen.getByText('Found 1500 formatting warnings:')).toBeInTheDocument();
    const rows = within(screen.getByTestId('roster-preview')).getAllByRole('row');
    expect(rows.length).toBeGreaterThan(5);
    expect(rows.length).toBeLessThan(50);
    expect(rows[1]).toHaveTextContent('Friend 0Tokyo');
    const warnings = within(screen.getByTestId('roster-warnings')).getAllByRole('listitem');
    expect(warnings.length).toBeLessThan(50);
    expect(warnings[0]).toHaveTextContent('• Line 1502: expected at least 3 columns (Name, City, Birthday), found 2');
  });

  it('waits for the parse of a big sheet before it offers to import it, then sends that sheet', async () => {
    send.mockResolvedValue({});
    render(<RosterImportView userId="u" />);
    const sheet = big_sheet(3000);
    type_csv(sheet);
    expect(screen.getByText('Parsed Friends Preview (5 valid records):')).toBeInTheDocument();
    expect(submit_button()).toHaveTextContent('Reading sheet…');
    expect(submit_button()).toBeDisabled();
    await submit();
    expect(send).not.toHaveBeenCalled();

    await screen.findByText('Parsed Friends Preview (3000 valid records):');
    expect(submit_button()).toHaveTextContent('Import 3000 Friends to Directory');
    await submit();
    expect(send).toHaveBeenCalledExactlyOnceWith('u', sheet);
    expect(result_box()).toHaveTextContent('Successfully imported 3000 friends!');
  });

  it('keeps the preview of the newest text when the parse of a text typed over returns after it', async () => {
    const returns: Array<() => void> = [];
    const parse_late = (text: string) => new Promise<RosterParse>((resolve) => returns.push(() => resolve(parse_roster_csv(text))));
    vi.mocked(parse_off_thread).mockImplementationOnce(parse_late).mockImplementationOnce(parse_late);
    render(<RosterImportView userId="u" />);
    type_csv(big_sheet(3000));
    type_csv(big_sheet(2000));
    const [replaced, newest] = returns;
    await act(async () => newest());
    expect(screen.getByText('Parsed Friends Preview (2000 valid records):')).toBeInTheDocument();
    await act(async () => replaced());
    expect(screen.getByText('Parsed Friends Preview (2000 valid records):')).toBeInTheDocument();
    expect(submit_button()).toHaveTextContent('Import 2000 Friends to Directory');
  });

  it('opens the contacts sheet and reports its import without a request', () => {
    render(<RosterImportView userId="u" />);
    fireEvent.click(screen.getByRole('button', { name: 'Launch Contacts Modal' }));
    const sheet = screen.getByRole('dialog', { name: 'Import from Native Contacts' });
    // None of the demo contacts is a friend yet, so all four start selected.
    fireEvent.click(within(sheet).getByRole('checkbox', { name: 'Select Hana Sato' }));
    fireEvent.click(within(sheet).getByRole('button', { name: 'Import 3 Contacts' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(result_box()).toHaveTextContent('Successfully imported 3 mobile contacts directly to vault!');
    expect(send).not.toHaveBeenCalled();
  });

  it('closes the contacts sheet and opens it afresh', () => {
    render(<RosterImportView userId="u" />);
    fireEvent.click(screen.getByRole('button', { name: 'Launch Contacts Modal' }));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select Hana Sato' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close contacts modal' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Launch Contacts Modal' }));
    expect(screen.getByRole('button', { name: 'Import 4 Contacts' })).toBeEnabled();
  });
});

describe('RosterImportView: what an import led to, in a short window', () => {
  function import_contacts() {
    const launch = screen.getByRole('button', { name: 'Launch Contacts Modal' });
    launch.focus();
    fireEvent.click(launch);
    fireEvent.click(screen.getByRole('button', { name: 'Import 4 Contacts' }));
  }

  async function import_csv() {
    submit_button().focus();
    await submit();
  }

  const CONTACTS = 'Successfully imported 4 mobile contacts directly to vault!';
  it.each([
    ['the contacts modal', CONTACTS, 'below the window', 734, true],
    ['the contacts modal', CONTACTS, 'in the window', 100, false],
    ['the CSV import', 'Successfully imported 5 friends!', 'above the window', -100, true],
    ['the CSV import', 'Import failed: Roster store full', 'above the window', -100, true],
    ['the CSV import', 'Import failed: Roster store full', 'in the window', 100, false],
  ])('focuses the words of %s, "%s", %s, scrolling to them only when out of sight', async (press, words, _where, top, scrolls) => {
    send.mockImplementation(async () => {
      if (words.startsWith('Import failed')) throw new Error('Roster store full');
      return { importedCount: 5 };
    });
    render(<RosterImportView userId="u" />);
    lay_out_at(top, 46);
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
    await (press === 'the contacts modal' ? import_contacts() : import_csv());
    const box = result_box();
    expect(box).toHaveTextContent(words);
    expect(box).toHaveFocus();
    expect(scrolled.mock.contexts).toEqual(scrolls ? [box] : []);
  });

  it('brings the same words back before the user at every import', async () => {
    render(<RosterImportView userId="u" />);
    lay_out_at(734, 46);
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
    await import_contacts();
    await import_contacts();
    expect(result_box()).toHaveFocus();
    expect(scrolled).toHaveBeenCalledTimes(2);
  });
});
