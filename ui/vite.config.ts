import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The build goes to <repo>/dist, which the host embeds into the executable.
export default defineConfig({
  plugins: [react()],
  base: './',
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    sourcemap: false,
  },
  test: {
    environment: 'jsdom',
    include: ['{src,shell,data,screens,settings,i18n,testing}/**/*.test.{ts,tsx}'],
    // One pinned time zone (east of UTC, no daylight saving); the date tests
    // switch zones themselves where they need to.
    env: { TZ: 'Asia/Tokyo' },
  },
});
