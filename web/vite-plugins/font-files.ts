import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';

export interface FontFile {
  /** Name under /fonts/, without the .woff2 suffix. */
  name: string;
  /** npm package that ships the subset. */
  pkg: string;
  /** Path of the subset inside that package. */
  source: string;
}

const INTER_SUBSETS = ['cyrillic-ext', 'cyrillic', 'greek-ext', 'greek', 'vietnamese', 'latin-ext', 'latin'];
const MONO_SUBSETS = ['cyrillic-ext', 'cyrillic', 'greek', 'vietnamese', 'latin-ext', 'latin'];

// The variable ("wght") builds: one file per subset covers the whole weight range a face declares.
export const FONT_FILES: FontFile[] = [
  ...INTER_SUBSETS.map((subset) => ({
    name: `inter-${subset}`,
    pkg: '@fontsource-variable/inter',
    source: `files/inter-${subset}-wght-normal.woff2`,
  })),
  ...MONO_SUBSETS.map((subset) => ({
    name: `jetbrains-mono-${subset}`,
    pkg: '@fontsource-variable/jetbrains-mono',
    source: `files/jetbrains-mono-${subset}-wght-normal.woff2`,
  })),
];

const require = createRequire(import.meta.url);

function packageDir(pkg: string): string {
  return dirname(require.resolve(`${pkg}/package.json`));
}

export function readFontFile(font: FontFile): Buffer {
  return readFileSync(join(packageDir(font.pkg), font.source));
}

/**
 * Serves the font subsets under /fonts/ straight from their npm packages and
 * writes them, with the stand-alone font-face sheet, into the build output.
 * Nothing generated lands in the source tree.
 */
export function fontFiles(options: { faceSheet: string }): Plugin {
  const byPath = new Map(FONT_FILES.map((font) => [`/fonts/${font.name}.woff2`, font]));
  return {
    name: 'quorvant-font-files',
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const path = (req.url ?? '').split(/[?#]/)[0];
        const font = byPath.get(path);
        if (font) {
          res.setHeader('Content-Type', 'font/woff2');
          res.end(readFontFile(font));
        } else if (path === '/fonts/fonts.css') {
          res.setHeader('Content-Type', 'text/css');
          res.end(readFileSync(options.faceSheet));
        } else {
          next();
        }
      });
    },
    generateBundle() {
      for (const font of FONT_FILES) {
        this.emitFile({ type: 'asset', fileName: `fonts/${font.name}.woff2`, source: readFontFile(font) });
      }
      this.emitFile({ type: 'asset', fileName: 'fonts/fonts.css', source: readFileSync(options.faceSheet, 'utf8') });
    },
  };
}
