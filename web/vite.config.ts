/// <reference types="vitest/config" />
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { fontFiles } from './vite-plugins/font-files.ts';

const faceSheet = fileURLToPath(new URL('./src/styles/font-faces.css', import.meta.url));

export default defineConfig({
  plugins: [react(), fontFiles({ faceSheet })],
  server: { port: 3000, strictPort: true },
  build: {
    // The host embeds every file of dist; source maps would be dead weight there.
    sourcemap: false,
    // Keep the fonts as files under /fonts/ rather than inlining small ones.
    assetsInlineLimit: 0,
    // The font faces point at /fonts/, which the font plugin fills; the bundler need not resolve them.
    rolldownOptions: { external: [/^\/fonts\//] },
  },
  test: {
    // A zone east of UTC with a half-hour offset, so reading the viewer's zone where UTC is meant shows.
    env: { TZ: 'Asia/Kolkata' },
    environment: 'jsdom',
    // The suites share the machine with the host's builds and window tests: a jsdom render
    // that waits its turn is slow, not wrong.
    testTimeout: 30_000,
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/test/setup.ts'],
    restoreMocks: true,
  },
});
