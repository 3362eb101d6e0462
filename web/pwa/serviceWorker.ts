// The plain web build's service worker, written out as "sw.js" beside the
// pages. The worker itself is pwa/worker.ts, built here on its own into one
// classic script; this plugin hands it the files the play page needs and a
// cache name that follows their contents.
import { createHash } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { build, type Logger, type Plugin, type Rollup } from 'vite';

const WORKER_SOURCE = fileURLToPath(new URL('./worker.ts', import.meta.url));
/** The pages the worker keeps; the strip and the developer diorama belong to the desktop program. */
const OFFLINE_PAGES = ['index.html'];
const DESKTOP_PAGES = ['overlay.html', 'iso.html'];
const PREFIX = 'sorvane-';

/** The files a chunk loads, now or later: its imports, lazy ones too, their style sheets and assets, all the way down. */
function reach(bundle: Rollup.OutputBundle, from: readonly string[]): Set<string> {
  const seen = new Set<string>();
  const next = [...from];
  for (let name = next.pop(); name !== undefined; name = next.pop()) {
    if (seen.has(name)) continue;
    seen.add(name);
    const item = bundle[name];
    if (item?.type !== 'chunk') continue;
    next.push(...item.imports, ...item.dynamicImports);
    next.push(...(item.viteMetadata?.importedCss ?? []), ...(item.viteMetadata?.importedAssets ?? []));
  }
  return seen;
}

/** The entry chunk of each of the given pages. */
function pageEntries(bundle: Rollup.OutputBundle, pages: readonly string[]): string[] {
  return Object.values(bundle)
    .filter((item): item is Rollup.OutputChunk => item.type === 'chunk' && item.isEntry)
    .filter((chunk) => pages.some((page) => chunk.facadeModuleId?.endsWith(`/${page}`)))
    .map((chunk) => chunk.fileName);
}

/**
 * The files the worker keeps: every file of the build but the pages it does
 * not keep and what only the desktop pages load. A file no chunk names (a
 * font a style sheet asks for) is kept.
 */
export function offlineFiles(bundle: Rollup.OutputBundle): string[] {
  const played = reach(bundle, pageEntries(bundle, OFFLINE_PAGES));
  const desktop = reach(bundle, pageEntries(bundle, DESKTOP_PAGES));
  return Object.keys(bundle)
    .filter((name) => !name.endsWith('.html') || OFFLINE_PAGES.includes(name))
    .filter((name) => played.has(name) || !desktop.has(name))
    .sort();
}

/** The cache name for a set of files: it changes whenever any of them does. */
export function cacheName(bundle: Rollup.OutputBundle, files: readonly string[]): string {
  const hash = createHash('sha256');
  for (const name of files) {
    const item = bundle[name]!;
    hash
      .update(name)
      .update('\0')
      .update(item.type === 'chunk' ? item.code : item.source)
      .update('\0');
  }
  return `${PREFIX}${hash.digest('hex').slice(0, 16)}`;
}

/**
 * The worker as one classic script that keeps `files` (relative to the site)
 * in the cache `cache`; its build reports through `logger`.
 */
export async function workerScript(cache: string, files: readonly string[], logger?: Logger): Promise<string> {
  const kept = ['./', ...files.map((name) => `./${name}`)];
  const output = await build({
    configFile: false,
    logLevel: 'warn',
    // Its warnings and errors are the page build's; its progress is not news.
    customLogger: logger && { ...logger, info: () => {} },
    define: { __SORVANE_WORKER__: JSON.stringify({ cache, prefix: PREFIX, files: kept }) },
    build: {
      write: false,
      target: 'es2022',
      minify: true,
      lib: { entry: WORKER_SOURCE, formats: ['iife'], name: 'sorvaneWorker', fileName: () => 'sw.js' },
    },
  });
  const [result] = Array.isArray(output) ? output : [output];
  if (!result || !('output' in result)) throw new Error('the service worker build returned no files');
  const [chunk, ...rest] = result.output;
  if (chunk?.type !== 'chunk' || rest.length > 0) throw new Error('the service worker must build into one script');
  return chunk.code;
}

/** Writes "sw.js" in the build mode "web" only; every other build has no worker. */
export function serviceWorkerPlugin(): Plugin {
  let enabled = false;
  let logger: Logger | undefined;
  return {
    name: 'sorvane-service-worker',
    apply: 'build',
    // After the pages are written into the bundle.
    enforce: 'post',
    configResolved(config) {
      enabled = config.mode === 'web';
      logger = config.logger;
    },
    async generateBundle(_options, bundle) {
      if (!enabled) return;
      const files = offlineFiles(bundle);
      const source = await workerScript(cacheName(bundle, files), files, logger);
      this.emitFile({ type: 'asset', fileName: 'sw.js', source });
    },
  };
}
