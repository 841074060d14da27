import { is_record } from '../lib/json_record';

export interface ImportResult {
  count: number;
  message: string;
  failed: boolean;
}

/** The server's own count, 0 included; the parsed count only when it sent none. */
export function imported_count(answer: unknown, parsedCount: number): number {
  const count = is_record(answer) ? answer.importedCount : undefined;
  return typeof count === 'number' && Number.isFinite(count) ? count : parsedCount;
}

export function import_succeeded(answer: unknown, parsedCount: number): ImportResult {
  const count = imported_count(answer, parsedCount);
  return { count, message: `Successfully imported ${count} friends!`, failed: false };
}

/**
 * The REST client rejects with the server's error text, or its own when the answer is not
 * JSON (as from a host without the import endpoint), and with the engine's TypeError when no
 * request could be made.
 */
export function import_failed(error: unknown): ImportResult {
  let reason: string;
  if (error instanceof TypeError) reason = 'No connection to the server';
  else if (error instanceof Error && error.message !== '') reason = error.message;
  else reason = 'The server refused the import';
  return { count: 0, message: `Import failed: ${reason}`, failed: true };
}

export function contacts_imported(count: number): ImportResult {
  return { count, message: `Successfully imported ${count} mobile contacts directly to vault!`, failed: false };
}
