import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The build goes to <repo>/build/ui-dist (the host build passes its own
// --outDir), which the host embeds into the executable.
// Font files keep their own names under fonts/ at the asset root.
export default defineConfig({
  plugins: [react(), tailwindcss()],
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
    environment: 'jsdom',
    // Every test file under ui/, whatever folder it sits in.
    include: ['**/*.test.{ts,tsx}'],
    // One pinned time zone (east of UTC, no daylight saving); the date tests
    // switch zones themselves where they need to.
    env: { TZ: 'Asia/Tokyo' },
  },
});
