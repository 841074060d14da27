// Fails unless dist holds exactly the files the host embeds: the page, its script
// and style sheet, the font sheet, the 13 font subsets and the three drawings.
import { readdirSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const FIXED_PATHS = [
  '/index.html',
  '/favicon.svg',
  '/quorvant_app_icon.svg',
  '/quorvant_symbol.svg',
  '/fonts/fonts.css',
  ...['cyrillic-ext', 'cyrillic', 'greek-ext', 'greek', 'vietnamese', 'latin-ext', 'latin'].map((s) => `/fonts/inter-${s}.woff2`),
  ...['cyrillic-ext', 'cyrillic', 'greek', 'vietnamese', 'latin-ext', 'latin'].map((s) => `/fonts/jetbrains-mono-${s}.woff2`),
];
const HASHED_PATTERNS = [/^\/assets\/index-[A-Za-z0-9_-]+\.js$/, /^\/assets\/index-[A-Za-z0-9_-]+\.css$/];

function list_files(dir, root = dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = join(dir, entry.name);
    return entry.isDirectory() ? list_files(full, root) : [`/${relative(root, full).split(sep).join('/')}`];
  });
}

const distDir = fileURLToPath(new URL('../dist', import.meta.url));
let paths;
try {
  paths = list_files(distDir).sort();
} catch {
  console.error('dist is missing: run `npm run build` first');
  process.exit(1);
}

const problems = [];
for (const path of FIXED_PATHS) {
  if (!paths.includes(path)) problems.push(`missing ${path}`);
}
for (const pattern of HASHED_PATTERNS) {
  const matches = paths.filter((path) => pattern.test(path));
  if (matches.length !== 1) problems.push(`expected one file matching ${pattern}, found ${matches.length}`);
}
for (const path of paths) {
  if (!FIXED_PATHS.includes(path) && !HASHED_PATTERNS.some((pattern) => pattern.test(path))) {
    problems.push(`unexpected ${path}`);
  }
}

if (problems.length > 0) {
  console.error(`dist does not match the embedded asset set:\n  ${problems.join('\n  ')}`);
  process.exit(1);
}
console.log(`dist holds the ${paths.length} expected files:\n  ${paths.join('\n  ')}`);
