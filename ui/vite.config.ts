// The `test` settings are typed by reference only: building imports nothing
// from Vitest, so the program builds without the test packages installed.
/// <reference types="vitest/config" />
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { createServer, defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { trueTypeOf, withCodePointsAs } from './build/fontCodePoints';

/**
 * Faces that the npm packages ship as WOFF2 only, written as the TrueType
 * files the style sheets refer to under node_modules/.fonts, before the style
 * sheets are read (made afresh at every start, so they always match the
 * installed packages):
 * - the Arabic face, served as fonts/Cairo-Regular.ttf (src/fonts.css), a
 *   TrueType variable font (weights 200 to 1000), from its Arabic part;
 * - the printed sheet's face, Arimo, in the four Latin parts the sheet uses
 *   (screens/documents/sheetFont.css). It lacks the narrow no-break space
 *   (U+202F) that French amounts are grouped with, so every amount of a
 *   thousand or more would fetch that one character from a system face,
 *   which the window's print path then embeds whole in the PDF. Its thin
 *   space (U+2009) has the width Arial-measured faces give the narrow
 *   no-break space, so U+202F is shown as that glyph. Line breaking follows
 *   the character, not its glyph: the space stays a no-break one.
 */
function trueTypeFaces(): Plugin {
  const faces: Array<{ from: string; to: string; edit?: (ttf: Uint8Array) => Uint8Array }> = [
    { from: '@fontsource-variable/cairo/files/cairo-arabic-wght-normal.woff2', to: 'Cairo-Regular.ttf' },
    ...['400-normal', '400-italic', '700-normal', '700-italic'].map((face) => ({
      from: `@fontsource/arimo/files/arimo-latin-${face}.woff2`,
      to: `arimo-latin-${face}.ttf`,
      edit: (ttf: Uint8Array) => withCodePointsAs(ttf, [[0x202f, 0x2009]]),
    })),
  ];
  let modules = '';
  return {
    name: 'truetype-faces',
    configResolved(config) {
      modules = path.join(config.root, 'node_modules');
    },
    async buildStart() {
      const target = path.join(modules, '.fonts');
      await mkdir(target, { recursive: true });
      for (const { from, to, edit } of faces) {
        const ttf = await trueTypeOf(await readFile(path.join(modules, from)));
        await writeFile(path.join(target, to), edit ? edit(ttf) : ttf);
      }
    },
  };
}

/**
 * Writes the login screen's markup in each language, with the inline script
 * that shows the stored language's copy and then starts the interface's
 * script, after the page's root element, and the style sheet into the page
 * (see shell/frame/loginShellPage.tsx): the first frame then holds the login
 * screen before the interface's script has run. The markup is rendered from
 * the interface's own tree through a Vite server of its own. Builds only; the
 * development server renders everything in the page.
 */
function loginShell(): Plugin {
  let root = '';
  return {
    name: 'login-shell',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    transformIndexHtml: {
      // After Vite has written the module script's tag.
      order: 'post',
      async handler(html, ctx) {
        const inlined: string[] = [];
        const sheetText = (asset: string) => {
          const file = ctx.bundle?.[asset];
          if (!file || file.type !== 'asset') return undefined;
          inlined.push(asset);
          return String(file.source);
        };
        const server = await createServer({
          root,
          configFile: false,
          logLevel: 'warn',
          plugins: [react()],
          appType: 'custom',
          server: { middlewareMode: true, hmr: false, watch: null },
          optimizeDeps: { noDiscovery: true, include: [] },
        });
        try {
          const module = (await server.ssrLoadModule(
            '/shell/frame/loginShellPage.tsx',
          )) as typeof import('./shell/frame/loginShellPage');
          const page = await module.withLoginShell(html, sheetText);
          // A style sheet written into the page is not a file of its own.
          for (const asset of inlined) delete ctx.bundle![asset];
          return page;
        } finally {
          await server.close();
        }
      },
    },
  };
}

// The build goes to <repo>/build/ui-dist (the host build passes its own
// --outDir), which the host embeds into the executable.
// Font files keep their own names under fonts/ at the asset root.
export default defineConfig({
  plugins: [trueTypeFaces(), react(), tailwindcss(), loginShell()],
  base: './',
  build: {
    outDir: '../build/ui-dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    // One style sheet, written into the page (see loginShell): a screen's
    // chunk then names no sheet of its own to load with it, nor the page's.
    cssCodeSplit: false,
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
