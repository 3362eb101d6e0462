import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import { serviceWorkerPlugin } from './pwa/serviceWorker';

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
    rollupOptions: {
      input: {
        index: resolve(import.meta.dirname, 'index.html'),
        overlay: resolve(import.meta.dirname, 'overlay.html'),
        iso: resolve(import.meta.dirname, 'iso.html'),
      },
    },
  },
});
