// The shop drawer at its smallest: only its "More" tab, the move card above
// the settings panel, so "More" and its shortcut open the settings until the
// shop module fills the drawer slot with the real drawer.
import { translate } from '../../core/i18n';
import { createDoneButton } from '../../ui/modalStack';
import { ensureStyle, focusQuietly, make, NOTCH_2 } from '../../ui/dom';
import { PANEL_WRAP_CSS } from '../../ui/history';
import type { SettingsPanelOptions } from '../../ui/settings';
import { createHostSettingsPanel } from '../settingsRows';
import type { DrawerHandle } from '../wiring/interface';

const DRAWER_CSS = `
.sv-build-wrap { position: absolute; right: 0; bottom: calc(100% + 4px + var(--sv-nav-h, 0px)); z-index: 14; box-sizing: border-box;
  width: 372px; max-width: calc(100vw - 8px); max-height: calc(var(--sv-headroom, 260px) - 8px - var(--sv-nav-h, 0px));
  display: flex; flex-direction: column; gap: 6px; padding: 6px 8px 8px; background: var(--surface); color: var(--on-surface);
  border: 2px solid var(--outline); clip-path: ${NOTCH_2}; line-height: 1.3; }
.sv-build__head { display: flex; align-items: center; gap: 8px; }
.sv-build__title { margin: 0; font: 600 16px/1.1 var(--font-pixel); }
.sv-build__body { display: flex; flex-direction: column; gap: 6px; min-height: 0; overflow-y: auto; overscroll-behavior: contain; scrollbar-width: thin; }
.sv-build__body > .sv-set-move { flex: none; }
/* The panel gives up height first and scrolls on its own; the body scrolls only when even that is not enough. */
.sv-build__body > .sv-set { flex: 0 1 auto; min-height: 96px; }
:root.sv-large-text .sv-build-wrap { zoom: var(--sv-text-scale, 1); }
`;

export function openMoreDrawer(o: {
  host: HTMLElement;
  onClose: () => void;
  settings: Omit<SettingsPanelOptions, 'rows'>;
}): DrawerHandle {
  const doc = o.host.ownerDocument;
  ensureStyle(doc, 'sv-panel-style', PANEL_WRAP_CSS);
  ensureStyle(doc, 'sv-build-standin-style', DRAWER_CSS);
  const tabName = translate('buildMenu.tab.more');
  const wrap = make(doc, 'div', 'sv-build-wrap');
  wrap.setAttribute('role', 'dialog');
  wrap.setAttribute('aria-label', tabName);
  const head = make(doc, 'div', 'sv-build__head');
  const done = createDoneButton(translate('common.done'), translate('buildMenu.closeTab', { tab: 'more' }));
  done.addEventListener('click', () => o.onClose());
  head.append(make(doc, 'h2', 'sv-build__title', tabName), done);
  const panel = createHostSettingsPanel({ ...o.settings, doc });
  const body = make(doc, 'div', 'sv-build__body');
  if (panel.moveCard) body.append(panel.moveCard);
  body.append(panel.el);
  wrap.append(head, body);
  o.host.append(wrap);
  focusQuietly(done);
  return {
    tab: () => 'settings',
    setTab: () => {},
    refresh: () => panel.refresh(),
    close() {
      panel.destroy();
      wrap.remove();
    },
  };
}
