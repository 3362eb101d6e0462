import { resolve } from 'node:path';
import { defineConfig } from 'vite';

// Three pages share one module graph; the host embeds everything under dist/.
export default defineConfig({
  base: '/',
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
