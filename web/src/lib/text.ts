/** Records from the bus and the server are outside data: a field meant as text may be anything. */
export function as_text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}
