// The `test` settings are typed by reference only: building imports nothing
// from Vitest, so the program builds without the test packages installed.
/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import { viteSingleFile } from 'vite-plugin-singlefile';

// One self-contained HTML file: the style sheet and the script are written
// inline, so the consultation server serves a single page and a phone loads
// nothing else. The host build passes its own --outDir.
export default defineConfig({
  plugins: [viteSingleFile()],
  base: './',
  build: {
    outDir: '../build/consultation-dist',
    emptyOutDir: true,
    target: 'es2019',
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.ts'],
  },
});
