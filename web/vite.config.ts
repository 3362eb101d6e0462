import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import { serviceWorkerPlugin } from './pwa/serviceWorker.ts';

// Three pages share one module graph; the host embeds everything under dist/.
// The plain web build (mode "web", `npm run build:web`) adds its service worker.
export default defineConfig({
  base: '/',
  plugins: [serviceWorkerPlugin()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // Every page that plays loads two chunks whole before its first frame:
    // `room` (pixi.js's core with the stage and the café) and `mount` (the
    // rules, the panels and their wiring). What can wait is already split
    // off and loaded lazily (the languages, the page modes, the renderers),
    // and the files come from the executable or the worker's cache, so
    // cutting those two further would add requests and save nothing. The
    // limit sits above them so that real growth still warns.
    chunkSizeWarningLimit: 800,
    rollupOptions: {
      input: {
        index: resolve(import.meta.dirname, 'index.html'),
        overlay: resolve(import.meta.dirname, 'overlay.html'),
        iso: resolve(import.meta.dirname, 'iso.html'),
      },
    },
  },
});
