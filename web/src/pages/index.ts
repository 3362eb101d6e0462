// Page entry: index.html. Picks the page for this browser and starts it.
import { installErrorBoundary } from '../core/errorBoundary';
import { initLocale, installPageText } from '../core/i18n';
import { registerServiceWorker } from '../core/serviceWorker';
import { bootPage, pageMode, POCKET_QUERY, type PageMode, type StartPage } from './boot';

// Page modules with their style sheets arrive only when chosen.
const pages: Record<PageMode, () => Promise<StartPage>> = {
  preview: () => import('./preview').then((m) => m.startPreview),
  pocket: () => import('./pocket').then((m) => m.startPocket),
  overlay: () => import('./phoneOverlay').then((m) => m.startPhoneOverlay),
};

installErrorBoundary();
const mode = pageMode({
  query: location.search,
  overlayGlobal: (window as { __SORVANE_OVERLAY__?: unknown }).__SORVANE_OVERLAY__,
  pocketMatches: () => matchMedia(POCKET_QUERY).matches,
});
document.documentElement.dataset.mode = mode;
// The game's rules and content take their texts from the page's catalogue once the
// locale is known (English when it could not be loaded).
const startLocale = () => initLocale().finally(installPageText);
void bootPage({ doc: document, mode, initLocale: startLocale, registerServiceWorker, loadPage: (m) => pages[m]() });
