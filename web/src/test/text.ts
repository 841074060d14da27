/** Engines differ in the blank before AM/PM (U+202F or U+0020); compare with ordinary blanks. */
export function normalise_blanks(text: string | null | undefined): string {
  return (text ?? '').replace(/[\u202F\u00A0]/g, ' ');
}
