import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The build goes to <repo>/dist, which the host embeds into the executable.
// Font files keep their own names under fonts/ at the asset root.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: './',
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
    // Fonts stay separate files, never inlined into the style sheet.
    assetsInlineLimit: (file) => (/\.(woff2?|ttf|otf)$/.test(file) ? false : undefined),
    rollupOptions: {
      output: {
        assetFileNames: (asset) =>
          /\.(woff2?|ttf|otf)$/.test(asset.names?.[0] ?? '') ? 'fonts/[name][extname]' : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['{src,shell,data,screens,settings,i18n,testing}/**/*.test.{ts,tsx}'],
    // One pinned time zone (east of UTC, no daylight saving); the date tests
    // switch zones themselves where they need to.
    env: { TZ: 'Asia/Tokyo' },
  },
});
