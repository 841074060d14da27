export function sort_keys_deep(value: unknown): unknown {
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map(sort_keys_deep);
  const sorted: Record<string, unknown> = {};
  for (const key of Object.keys(value).sort()) {
    sorted[key] = sort_keys_deep((value as Record<string, unknown>)[key]);
  }
  return sorted;
}

function hex32(hash: number): string {
  return (hash >>> 0).toString(16).padStart(8, '0');
}

/** Two 32-bit hashes (FNV-1a and a second multiplier) over the UTF-16 units of the key-sorted JSON text. */
export function params_fingerprint(value: unknown): string {
  let text: string | undefined;
  try {
    text = JSON.stringify(sort_keys_deep(value));
  } catch {
    text = undefined;
  }
  if (text === undefined) return String(value);
  let h1 = 2166136261;
  let h2 = 2654435769;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ unit, 16777619);
    h2 = Math.imul(h2 ^ unit, 1540483477);
  }
  return hex32(h1) + hex32(h2);
}
