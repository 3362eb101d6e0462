// The plain web build's service worker, written out as "sw.js" beside the
// pages: it keeps what the play page needs to start again offline, and a new
// build's worker takes over from the one before it at once (the page then
// offers its "New version" bar).
import { createHash } from 'node:crypto';
import type { Plugin } from 'vite';

/** The pages the worker keeps; the strip and the developer diorama belong to the desktop program. */
const OFFLINE_PAGES = ['index.html'];
const DESKTOP_PAGES = new Set(['overlay.html', 'iso.html']);

/** The small part of the worker's global scope the worker uses. */
interface WorkerScope {
  location: { origin: string };
  skipWaiting(): Promise<void>;
  clients: { claim(): Promise<void> };
  addEventListener(type: 'install' | 'activate', listener: (event: { waitUntil(p: Promise<unknown>): void }) => void): void;
  addEventListener(type: 'fetch', listener: (event: { request: Request; respondWith(r: Promise<Response>): void }) => void): void;
}

/**
 * The worker itself. It runs in the browser as its own text (see `workerText`),
 * so it reads nothing from this module: everything comes in as arguments.
 */
function worker(scope: WorkerScope, cacheName: string, files: readonly string[], prefix: string): void {
  scope.addEventListener('install', (event) => {
    event.waitUntil(
      caches
        .open(cacheName)
        .then((cache) => cache.addAll(files))
        .then(() => scope.skipWaiting()),
    );
  });
  scope.addEventListener('activate', (event) => {
    const old = (key: string): boolean => key.startsWith(prefix) && key !== cacheName;
    event.waitUntil(
      caches
        .keys()
        .then((keys) => Promise.all(keys.filter(old).map((key) => caches.delete(key))))
        .then(() => scope.clients.claim()),
    );
  });
  scope.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== scope.location.origin) return;
    if (request.mode === 'navigate') {
      // A page: the network's newest, the kept one offline.
      event.respondWith(
        fetch(request).catch(async () => {
          const cache = await caches.open(cacheName);
          return (await cache.match(request, { ignoreSearch: true })) ?? (await cache.match(files[0]!)) ?? Response.error();
        }),
      );
      return;
    }
    // Everything else is named by its content: the kept copy is the right one.
    event.respondWith(caches.match(request).then((hit) => hit ?? fetch(request)));
  });
}

/** The text of "sw.js" for a build's files (paths relative to the site); its cache name follows their contents. */
export function workerText(files: ReadonlyMap<string, string | Uint8Array>): string {
  const hash = createHash('sha256');
  const names = [...files.keys()].sort();
  for (const name of names) hash.update(name).update('\0').update(files.get(name)!).update('\0');
  const prefix = 'sorvane-';
  const cacheName = `${prefix}${hash.digest('hex').slice(0, 16)}`;
  const kept = ['./', ...names.map((n) => `./${n}`)];
  const args = [JSON.stringify(cacheName), JSON.stringify(kept), JSON.stringify(prefix)].join(', ');
  return `'use strict';\n(${worker.toString()})(self, ${args});\n`;
}

/** Writes "sw.js" in the build mode "web" only; every other build has no worker. */
export function serviceWorkerPlugin(): Plugin {
  let enabled = false;
  return {
    name: 'sorvane-service-worker',
    apply: 'build',
    // After the pages are written into the bundle.
    enforce: 'post',
    configResolved(config) {
      enabled = config.mode === 'web';
    },
    generateBundle(_options, bundle) {
      if (!enabled) return;
      const files = new Map<string, string | Uint8Array>();
      for (const [name, item] of Object.entries(bundle)) {
        if (DESKTOP_PAGES.has(name)) continue;
        if (name.endsWith('.html') && !OFFLINE_PAGES.includes(name)) continue;
        files.set(name, item.type === 'chunk' ? item.code : item.source);
      }
      this.emitFile({ type: 'asset', fileName: 'sw.js', source: workerText(files) });
    },
  };
}
