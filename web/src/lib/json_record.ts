/** A JSON object: not null, not a list. */
export function is_record(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Records from the bus and the server are outside data: a field meant as text may be anything. */
export function as_text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}
