// The help panel: what the café is, the shortcut keys and where to ask.
import { translate } from '../core/i18n';
import { buildVersion, changelogUpTo, type ChangelogEntry } from './changelog';
import { dialogPanel, ensureStyle, focusQuietly, make, makeButton, NOTCH_2 } from './dom';
import { lowerIntoCafe } from './cafeDrop';
import { keepInViewport } from './firstRun';
import { PANEL_WRAP_CSS } from './history';
import { createDoneButton, isCoarsePointer } from './modalStack';
import { setPixelText } from './pixelText';
import { shortcutKeys } from './shortcuts';

const HELP_CSS = `
.sv-help { box-sizing: border-box; width: 100%; max-height: min(72vh, 560px, calc(100vh - 16px)); overflow-y: auto; background: var(--surface);
  color: var(--on-surface); border: 2px solid var(--outline); clip-path: ${NOTCH_2}; font: 600 12px/1.4 var(--font-body); outline: none; }
.sv-help__head { position: sticky; top: 0; display: flex; align-items: center; gap: 8px; padding: 10px 12px 6px; background: var(--surface);
  border-bottom: 2px solid var(--surface-sunk); }
.sv-help__title { margin: 0; font: 600 18px/1.1 var(--font-pixel); margin-right: auto; }
.sv-help__body { padding: 6px 12px 10px; display: flex; flex-direction: column; gap: 6px; }
.sv-help__section { margin: 6px 0 0; font: 600 14px/1.2 var(--font-pixel); }
.sv-help__how { margin: 0; padding-left: 16px; }
.sv-help__q { border-bottom: 1px solid var(--surface-sunk); }
.sv-help__q > summary { list-style: none; cursor: pointer; padding: 3px 0; font-weight: 700; display: flex; gap: 6px; }
.sv-help__q > summary::-webkit-details-marker { display: none; }
.sv-help__q > summary::before { content: '+'; font-family: var(--font-pixel); width: 10px; flex: none; }
.sv-help__q[open] > summary::before { content: '\\2212'; }
.sv-help__q > p { margin: 0 0 6px 16px; }
.sv-help__keys { display: grid; grid-template-columns: auto 1fr; gap: 4px 8px; margin: 0; align-items: center; }
.sv-help__keys dt { margin: 0; }
.sv-help__keys dd { margin: 0; }
.sv-help__keys kbd { display: inline-block; min-width: 18px; padding: 1px 5px; text-align: center; border: 2px solid var(--outline);
  background: var(--surface-alt); font: 500 12px/1.2 var(--font-pixel); box-shadow: 0 2px 0 var(--outline); }
.sv-help__keys kbd.sv-pxt { display: inline-flex; justify-content: center; box-sizing: content-box; min-height: 14px; }
.sv-help__ver { margin: 4px 0 0; font-family: var(--font-pixel); font-weight: 500; }
.sv-help__news { margin: 0; padding-left: 16px; }
.sv-help__foot { display: flex; justify-content: space-between; align-items: center; margin-top: 6px; color: var(--on-surface-muted); }
.sv-help__link { border: 0; background: none; padding: 0; color: var(--on-surface); text-decoration: underline; font: inherit; cursor: pointer; }
`;

export interface HelpPanelOptions {
  onClose: () => void;
  version?: string;
  entries?: readonly ChangelogEntry[];
  /** Opens the community chat; without it there is no link. */
  onCommunity?: () => void;
}

/** The least height of the help that reads as a page of it, not a line. */
const HELP_LEAST_PX = 240;

export function openHelpPanel(host: HTMLElement, o: HelpPanelOptions): () => void {
  const doc = host.ownerDocument;
  ensureStyle(doc, 'sv-panel-style', PANEL_WRAP_CSS);
  ensureStyle(doc, 'sv-help-style', HELP_CSS);
  const version = o.version ?? buildVersion();
  const { wrap, panel } = dialogPanel(doc, { wrap: 'sv-help-wrap', panel: 'sv-help', label: translate('help.label') });

  const head = make(doc, 'div', 'sv-help__head');
  head.appendChild(make(doc, 'h2', 'sv-help__title', translate('help.title')));
  const done = createDoneButton(translate('common.done'), translate('help.close'));
  done.addEventListener('click', () => o.onClose());
  head.appendChild(done);
  panel.appendChild(head);

  const body = make(doc, 'div', 'sv-help__body');
  body.appendChild(make(doc, 'h3', 'sv-help__section', translate('help.howTitle')));
  const how = make(doc, 'ul', 'sv-help__how');
  for (const k of ['help.how1', 'help.how2', 'help.how3']) how.appendChild(make(doc, 'li', undefined, translate(k)));
  body.appendChild(how);

  body.appendChild(make(doc, 'h3', 'sv-help__section', translate('help.questions')));
  for (const id of ['typing', 'away', 'offline', 'move', 'slow', 'cost']) {
    const d = make(doc, 'details', 'sv-help__q');
    d.dataset.q = id;
    d.append(make(doc, 'summary', undefined, translate(`help.q.${id}`)), make(doc, 'p', undefined, translate(`help.a.${id}`)));
    body.appendChild(d);
  }

  if (!isCoarsePointer(doc.defaultView ?? undefined)) {
    body.appendChild(make(doc, 'h3', 'sv-help__section', translate('help.keys')));
    const dl = make(doc, 'dl', 'sv-help__keys');
    const row = (key: string, label: string): void => {
      const dt = make(doc, 'dt');
      const kbd = make(doc, 'kbd');
      setPixelText(kbd, key, 1);
      dt.appendChild(kbd);
      dl.append(dt, make(doc, 'dd', undefined, label));
    };
    for (const s of shortcutKeys) row(s.key, s.label);
    row(translate('help.escKey'), translate('help.escLabel'));
    body.appendChild(dl);
  }

  const news = version ? changelogUpTo(version, o.entries).slice(0, 3) : [];
  if (news.length > 0) {
    body.appendChild(make(doc, 'h3', 'sv-help__section', translate('help.whatsNew')));
    for (const e of news) {
      // In the pixel font: the outline face's 5 reads as an 8 at this size.
      const ver = make(doc, 'p', 'sv-help__ver');
      setPixelText(ver, e.version, 1);
      body.appendChild(ver);
      const ul = make(doc, 'ul', 'sv-help__news');
      for (const item of e.items) ul.appendChild(make(doc, 'li', undefined, item));
      body.appendChild(ul);
    }
  }

  const foot = make(doc, 'div', 'sv-help__foot');
  foot.appendChild(make(doc, 'span', undefined, version ? translate('help.version', { version }) : 'Sorvane'));
  if (o.onCommunity) {
    const link = makeButton(doc, 'sv-help__link', translate('help.askDiscord'));
    link.addEventListener('click', () => o.onCommunity?.());
    foot.appendChild(link);
  }
  body.appendChild(foot);
  panel.appendChild(body);

  host.appendChild(wrap);
  // Above a grown café the help comes down over it, to show more than a line or two.
  const lower = (): void => lowerIntoCafe(wrap, host, HELP_LEAST_PX);
  lower();
  const win = doc.defaultView;
  win?.addEventListener('resize', lower);
  const stop = keepInViewport(wrap);
  focusQuietly(panel);
  let closed = false;
  return () => {
    if (closed) return;
    closed = true;
    stop();
    win?.removeEventListener('resize', lower);
    wrap.remove();
  };
}

// ---- the wiring ----
