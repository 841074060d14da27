/** A JSON object: not null, not a list. */
export function is_record(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Records from the bus and the server are outside data: a field meant as text or a number may
// hold anything. Both read a field of the wrong kind as the empty form, so it costs one cell.

export function as_text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** A finite number, else the fallback: a number written as text, or beyond the finite, is no number. */
export function as_number(value: unknown, fallback = 0): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}
