// The boot of index.html: which page this browser gets (the phone overlay,
// the pocket view or the browser preview), decided once from the address,
// the window flag the phone host sets and the screen; and the failure box a
// page that cannot start leaves behind.
export type PageMode = 'overlay' | 'pocket' | 'preview';

export const POCKET_QUERY = '(max-width: 767px), (pointer: coarse)';

/** "1", "true" or a bare key turn a flag on, "0" or "false" off; anything else leaves it to the page. */
function queryFlag(params: URLSearchParams, key: string): boolean | null {
  const value = params.get(key);
  if (value === '1' || value === 'true' || value === '') return true;
  if (value === '0' || value === 'false') return false;
  return null;
}

export interface ModeInputs {
  query: string;
  /** The window's `__SORVANE_OVERLAY__` as the phone host left it. */
  overlayGlobal: unknown;
  /** Whether the pocket media query matches; asked only when the overlay is off. */
  pocketMatches: () => boolean;
}

export function pageMode(inputs: ModeInputs): PageMode {
  const params = new URLSearchParams(inputs.query);
  if (queryFlag(params, 'overlay') ?? inputs.overlayGlobal === true) return 'overlay';
  if (queryFlag(params, 'pocket') ?? inputs.pocketMatches()) return 'pocket';
  return 'preview';
}

/** The developer tools flag: forced off, "tools=0", the default, else exactly "tools=1". */
export function parseToolsFlag(query: string, defaultOn: boolean, forcedOff: boolean): boolean {
  if (forcedOff) return false;
  const tools = new URLSearchParams(query).get('tools');
  if (tools === '0') return false;
  if (defaultOn) return true;
  return tools === '1';
}

export type StartPage = (root: HTMLElement) => Promise<void>;

export interface BootDeps {
  doc: Document;
  mode: PageMode;
  initLocale: () => Promise<unknown>;
  registerServiceWorker: () => void;
  loadPage: (mode: PageMode) => Promise<StartPage>;
}

/** Steps 2 to 7 of the boot: the root, the locale, the service worker, then the page. */
export async function bootPage(deps: BootDeps): Promise<void> {
  const root = deps.doc.getElementById('app');
  if (!root) throw new Error('#app missing');
  const locale = deps.initLocale().catch((err: unknown) => console.warn('[boot] locale failed; English', err));
  deps.registerServiceWorker();
  await locale;
  try {
    const start = await deps.loadPage(deps.mode);
    await start(root);
  } catch (err) {
    console.error(err);
    showFailureBox(deps.doc, err);
  }
}

function showFailureBox(doc: Document, err: unknown): void {
  const box = doc.createElement('pre');
  box.className = 'sv-boot-failure';
  box.style.cssText =
    'position:fixed;inset:16px;margin:0;font:16px monospace;color:#2A2024;background:#FBF1D3;' +
    'border:2px solid #2A2024;padding:12px;white-space:pre-wrap;overflow:auto;z-index:2147483647';
  box.textContent = `Sorvane failed to start:\n${err instanceof Error ? err.message : String(err)}`;
  doc.body.append(box);
}
