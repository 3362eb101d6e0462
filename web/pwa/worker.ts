// The plain web build's service worker, built on its own into "sw.js" (see
// serviceWorker.ts, which gives it `__SORVANE_WORKER__`: its cache's name and
// the files it keeps). It keeps what the play page needs to start again
// offline. A new build's worker takes over at once (an open page then offers
// its "New version" bar), but a page still running the build before may yet
// load a part it has not fetched: each older build's files stay until no
// page that was open when it was superseded is left.

/** The small part of the worker's global scope the worker uses. */
interface WorkerScope {
  location: { origin: string; href: string };
  skipWaiting(): Promise<void>;
  clients: {
    claim(): Promise<void>;
    get(id: string): Promise<unknown>;
    matchAll(options: { type: 'window'; includeUncontrolled: boolean }): Promise<readonly { id: string }[]>;
  };
  addEventListener(type: 'install' | 'activate', listener: (event: { waitUntil(p: Promise<unknown>): void }) => void): void;
  addEventListener(
    type: 'fetch',
    listener: (event: {
      request: Request;
      resultingClientId: string;
      respondWith(r: Promise<Response>): void;
      waitUntil(p: Promise<unknown>): void;
    }) => void,
  ): void;
}

/** An older build's cache and the pages open when it was superseded, which may still load from it. */
interface Retired {
  cache: string;
  clients: string[];
}

declare const __SORVANE_WORKER__: { cache: string; prefix: string; files: string[] };

const scope = globalThis as unknown as WorkerScope;
const { cache: CACHE, prefix: PREFIX, files: FILES } = __SORVANE_WORKER__;
/** Where the list of retired caches is kept (a worker's memory ends whenever the browser stops it). */
const LEDGER_CACHE = `${PREFIX}retired`;
const LEDGER_URL = new URL('./sorvane-retired.json', scope.location.href).href;
/** How often at most requests look for retired caches that no page needs any more. */
const SWEEP_EVERY_MS = 2000;

async function readLedger(): Promise<Retired[]> {
  const kept = await (await caches.open(LEDGER_CACHE)).match(LEDGER_URL);
  return kept ? ((await kept.json()) as Retired[]) : [];
}

async function writeLedger(ledger: Retired[]): Promise<void> {
  const body = JSON.stringify(ledger);
  await (
    await caches.open(LEDGER_CACHE)
  ).put(LEDGER_URL, new Response(body, { headers: { 'content-type': 'application/json' } }));
}

// The ledger is read, changed and written by one job at a time.
let queue: Promise<unknown> = Promise.resolve();
const serially = <T>(job: () => Promise<T>): Promise<T> => {
  const next = queue.then(job, job);
  queue = next.catch(() => {});
  return next;
};

/** On taking over: every other cache of ours is retired, for the pages open now. */
const retireOthers = () =>
  serially(async () => {
    const ledger = await readLedger();
    const listed = new Set(ledger.map((entry) => entry.cache));
    const open = (await scope.clients.matchAll({ type: 'window', includeUncontrolled: true })).map((client) => client.id);
    for (const key of await caches.keys()) {
      if (!key.startsWith(PREFIX) || key === CACHE || key === LEDGER_CACHE || listed.has(key)) continue;
      ledger.push({ cache: key, clients: open });
    }
    await writeLedger(ledger);
  });

/** Deletes each retired cache once none of the pages it was kept for is open; true while some stay. */
const sweep = () =>
  serially(async (): Promise<boolean> => {
    const ledger = await readLedger();
    const left: Retired[] = [];
    for (const entry of ledger) {
      const alive: string[] = [];
      for (const id of entry.clients) if (await scope.clients.get(id)) alive.push(id);
      if (alive.length > 0 && entry.cache !== CACHE) left.push({ cache: entry.cache, clients: alive });
      else if (entry.cache !== CACHE) await caches.delete(entry.cache);
    }
    if (left.length !== ledger.length) await writeLedger(left);
    return left.length > 0;
  });

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * A navigation's own request comes while the page it replaces is still open,
 * and that page goes only once the new one has started, a moment later: the
 * sweep waits for the new page, then looks again a few times, so a reload
 * into the new build frees the old build's files even if no request follows.
 */
async function sweepAfterNavigation(resultingClientId: string): Promise<void> {
  if (resultingClientId) await scope.clients.get(resultingClientId);
  for (let wait = 250; (await sweep()) && wait <= 8000; wait *= 2) await pause(wait);
}

let sweptAt = -Infinity;

scope.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => scope.skipWaiting()),
  );
});

scope.addEventListener('activate', (event) => {
  event.waitUntil(
    retireOthers()
      .then(() => scope.clients.claim())
      .then(sweep),
  );
});

scope.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== scope.location.origin) return;
  if (request.mode === 'navigate') {
    event.waitUntil(sweepAfterNavigation(event.resultingClientId));
    // A page: the network's newest, the kept one offline.
    event.respondWith(
      fetch(request).catch(async () => {
        const cache = await caches.open(CACHE);
        return (await cache.match(request, { ignoreSearch: true })) ?? (await cache.match(FILES[0]!)) ?? Response.error();
      }),
    );
    return;
  }
  if (Date.now() - sweptAt >= SWEEP_EVERY_MS) {
    sweptAt = Date.now();
    event.waitUntil(sweep());
  }
  // Everything else is named by its content: a kept copy, this build's or a
  // retired one's that an older page asks for, is the right one.
  event.respondWith(caches.match(request).then((hit) => hit ?? fetch(request)));
});
