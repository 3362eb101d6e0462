// Page entry: index.html. Picks the page for this browser and starts it.
import { installErrorBoundary } from '../core/errorBoundary';
import { initLocale } from '../core/i18n';
import { registerServiceWorker } from '../core/serviceWorker';
import { bootPage, pageMode, POCKET_QUERY, type PageMode, type StartPage } from './boot';

// Page modules with their style sheets arrive only when chosen. The pocket
// view and the phone overlay are still to come: until then those screens get
// the preview page, which has a small-screen layout of its own.
const pages: Record<PageMode, () => Promise<StartPage>> = {
  preview: () => import('./preview').then((m) => m.startPreview),
  pocket: () => import('./pocket').then((m) => m.startPocket),
  overlay: () => import('./preview').then((m) => m.startPreview),
};

installErrorBoundary();
const mode = pageMode({
  query: location.search,
  overlayGlobal: (window as { __SORVANE_OVERLAY__?: unknown }).__SORVANE_OVERLAY__,
  pocketMatches: () => matchMedia(POCKET_QUERY).matches,
});
document.documentElement.dataset.mode = mode;
void bootPage({ doc: document, mode, initLocale, registerServiceWorker, loadPage: (m) => pages[m]() });
