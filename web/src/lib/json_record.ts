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

export const NOT_JSON = Symbol('not JSON');

/**
 * An answer body's JSON, undefined for an empty or blank body (a server may answer 204, or 200
 * with nothing, and that is still its answer), or NOT_JSON: the desktop host answers /api with the
 * page document, which is no answer of the server's, whatever the status.
 */
export function parse_answer_body(text: string): unknown {
  if (text.trim() === '') return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return NOT_JSON;
  }
}
