import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { defineConfig } from 'vitest/config';
import type { Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { decompress } from 'wawoff2';

/**
 * The Arabic face is served as fonts/Cairo-Regular.ttf, a TrueType variable
 * font (weights 200 to 1000). Its npm package ships it as WOFF2 only, so
 * before the style sheet is read this decompresses the Arabic part into the
 * TrueType file that src/fonts.css refers to (made afresh at every start, so
 * it always matches the installed package).
 */
function cairoTrueType(): Plugin {
  let source = '';
  let target = '';
  return {
    name: 'cairo-truetype',
    configResolved(config) {
      source = path.join(config.root, 'node_modules/@fontsource-variable/cairo/files/cairo-arabic-wght-normal.woff2');
      target = path.join(config.root, 'node_modules/.fonts/Cairo-Regular.ttf');
    },
    async buildStart() {
      const ttf = await decompress(await readFile(source));
      await mkdir(path.dirname(target), { recursive: true });
      await writeFile(target, ttf);
    },
  };
}

// The build goes to <repo>/build/ui-dist (the host build passes its own
// --outDir), which the host embeds into the executable.
// Font files keep their own names under fonts/ at the asset root.
export default defineConfig({
  plugins: [cairoTrueType(), react(), tailwindcss()],
  base: './',
  build: {
    outDir: '../build/ui-dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
    // Fonts stay separate files, never inlined into the style sheet.
    assetsInlineLimit: (file) => (/\.(woff2?|ttf|otf)$/.test(file) ? false : undefined),
    rollupOptions: {
      output: {
        assetFileNames: (asset) =>
          /\.(woff2?|ttf|otf)$/.test(asset.names?.[0] ?? '')
            ? 'fonts/[name][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    setupFiles: ['./testing/setup.ts'],
    environment: 'jsdom',
    // Every test file under ui/, whatever folder it sits in.
    include: ['**/*.test.{ts,tsx}'],
    // One pinned time zone (east of UTC, no daylight saving); the date tests
    // switch zones themselves where they need to.
    env: { TZ: 'Asia/Tokyo' },
    // A test that waits on a screen's asynchronous work can take several
    // seconds on a busy machine; the limit is only there to stop a hung test.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
