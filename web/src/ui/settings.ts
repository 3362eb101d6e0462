// The settings panel, the body of the drawer's "More" tab, and the "Move your
// café" card the drawer puts above it. The panel keeps no settings of its
// own: it draws from `get` and sends each change as a partial record through
// `onChange`. Rows that need the host (updates, links) are handed in by the
// mount (app/), so this module stays free of host calls.
import { isDesktopShell } from '../core/desktopShell';
import { joinPhrases, translate } from '../core/i18n';
import { currentLocale, matchNavigatorLocale, nativeLocaleNames, supportedLocales } from '../core/i18n/locale';
import { newCafeSettingsRow } from './dialogs/newCafeDialog';
import { intentionChoices } from '../game/rules/achievements';
import type { Settings } from '../game/save';
import { ensureStyle, make, makeButton, setAttr, setText } from './dom';

type SwitchKey =
  | 'trackingEnabled'
  | 'hideOnFullscreen'
  | 'stretchNudge'
  | 'startWithOS'
  | 'muted'
  | 'beanPopAnimation'
  | 'calmMotion'
  | 'largeText'
  | 'highContrast'
  | 'musicOn';

interface SwitchRow {
  key: SwitchKey;
  label: string;
  /** The label where programs start with the user's session rather than with the PC (Linux). */
  sessionLabel?: string;
  title?: string;
  shown?: 'desktop' | 'music';
}

/** The switches in their order; `shown` limits a row to the desktop app or to pages with music. */
export const SETTINGS_SWITCHES: readonly SwitchRow[] = [
  { key: 'trackingEnabled', label: 'settings.tracking' },
  { key: 'hideOnFullscreen', label: 'settings.hideOnFullscreen', shown: 'desktop' },
  { key: 'stretchNudge', label: 'settings.stretchNudge' },
  { key: 'startWithOS', label: 'settings.startWithOS', sessionLabel: 'settings.startWithSession', shown: 'desktop' },
  { key: 'muted', label: 'settings.muted' },
  { key: 'beanPopAnimation', label: 'settings.beanPopAnimation' },
  { key: 'calmMotion', label: 'settings.calmMotion', title: 'settings.calmMotionTitle' },
  { key: 'largeText', label: 'settings.largeText', title: 'settings.largeTextTitle' },
  { key: 'highContrast', label: 'settings.highContrast', title: 'settings.highContrastTitle' },
  { key: 'musicOn', label: 'settings.music', shown: 'music' },
];

/** The switch rows a page shows. */
export function visibleSwitches(o: { desktopApp: boolean; music: boolean }): SwitchRow[] {
  return SETTINGS_SWITCHES.filter((row) => (row.shown === 'desktop' ? o.desktopApp : row.shown === 'music' ? o.music : true));
}

/** Whether the desktop program starts with the user's session, as on Linux, rather than with the PC. */
export function startsWithSession(userAgent: string): boolean {
  return /\bLinux\b/.test(userAgent) && !/\bAndroid\b/.test(userAgent);
}

/** The language row's label: always carries the English word, so a player lost in a language finds it. */
export function languageLabel(text: string): string {
  return text === 'Language' ? text : joinPhrases([text, 'Language']);
}

/** The rows app/ provides: the Updates block, the heads-up switch and the outside links. */
export interface SettingsHostRows {
  updates?: () => HTMLElement | null;
  notifyToggle?: (setting: { get: () => boolean | undefined; set: (on: boolean) => void }) => {
    el: HTMLElement;
    refresh: () => void;
  };
  shelter?: () => HTMLElement | null;
  privacy?: () => string;
  /** Only in a plain browser: the link to the apps. */
  getApp?: () => HTMLElement | null;
  tip?: () => HTMLElement | null;
  legal?: () => HTMLElement | null;
}

export interface SettingsPanelOptions {
  get: () => Settings;
  onChange: (patch: Partial<Settings>) => void;
  music?: boolean;
  /** Switches 2 and 4 and the Updates block; by default only inside the desktop shell. */
  desktopApp?: boolean;
  /** Start-with-OS names the login rather than the PC; by default from the browser's user agent. */
  sessionStart?: boolean;
  onHelp?: () => void;
  onMoveCafe?: (view: 'export' | 'import') => void;
  onNewHome?: () => Promise<unknown>;
  onNewCafe?: () => void;
  extraSections?: () => HTMLElement[];
  rows?: SettingsHostRows;
  doc?: Document;
}

export interface SettingsPanel {
  el: HTMLElement;
  moveCard: HTMLElement | null;
  refresh(): void;
  destroy(): void;
}

const SETTINGS_CSS = `
.sv-set { box-sizing: border-box; width: 100%; max-width: 360px; max-height: 220px; overflow-y: auto; overscroll-behavior: contain;
  scrollbar-width: thin; display: flex; flex-direction: column; gap: 8px; padding: 2px 4px 6px 2px; color: var(--on-surface);
  font: 600 12px/1.3 var(--font-body); }
.sv-set p { margin: 0; }
.sv-set__note { color: var(--on-surface-muted, var(--on-surface)); font-size: 11px; }
.sv-set__label { font: 600 13px/1.2 var(--font-pixel); }
.sv-set__btn, .sv-set__help, .sv-set-move button, .sv-set .sv-newcafe-open { min-height: 26px; padding: 2px 10px; border: 2px solid var(--outline);
  background: var(--surface-alt); color: var(--on-surface); font: 500 13px/1 var(--font-pixel); cursor: pointer; }
.sv-set__btn:disabled { opacity: 0.6; cursor: default; }
.sv-set__help { align-self: flex-start; }
.sv-set__lang { display: flex; flex-wrap: wrap; align-items: center; gap: 4px 8px; }
.sv-set__lang select { min-height: 26px; max-width: 100%; border: 2px solid var(--outline); background: var(--surface); color: var(--on-surface); font: inherit; }
.sv-set__lang .sv-set__note { flex-basis: 100%; }
.sv-set__grid { display: grid; grid-template-columns: 1fr 1fr; gap: 4px; }
.sv-set__switch { display: flex; align-items: center; gap: 6px; min-height: 26px; padding: 2px 4px; border: 0; background: none; color: inherit;
  font: inherit; text-align: left; cursor: pointer; }
.sv-set__knob { flex: none; width: 22px; height: 12px; border: 2px solid var(--outline); background: var(--surface-sunk); position: relative; }
.sv-set__knob::after { content: ''; position: absolute; top: 2px; left: 2px; width: 8px; height: 8px; background: var(--on-surface-muted); }
.sv-set__switch[aria-checked='true'] .sv-set__knob { background: var(--primary); }
.sv-set__switch[aria-checked='true'] .sv-set__knob::after { left: 12px; background: var(--on-primary); }
.sv-set__slider { display: grid; grid-template-columns: 5.5em 1fr 3em; align-items: center; gap: 8px; }
.sv-set__slider input { width: 100%; min-height: 20px; accent-color: var(--primary); }
.sv-set__slider output { text-align: right; font-variant-numeric: tabular-nums; }
.sv-set__choices { display: flex; flex-direction: column; gap: 3px; }
.sv-set__seg { display: flex; flex-wrap: wrap; }
.sv-set__seg button { flex: 1 1 auto; min-height: 24px; padding: 2px 6px; margin-right: -2px; border: 2px solid var(--outline);
  background: var(--surface); color: var(--on-surface); font: inherit; cursor: pointer; }
.sv-set__seg button[aria-checked='true'] { background: var(--primary); color: var(--on-primary); }
.sv-set__xfer { display: flex; flex-direction: column; gap: 4px; padding-top: 6px; border-top: 2px dotted var(--outline); }
.sv-set__updatesHead { display: flex; align-items: center; justify-content: space-between; gap: 8px; }
.sv-set__version { font-size: 11px; }
.sv-set__links a, .sv-set__getApp { color: inherit; }
.sv-set button:focus-visible, .sv-set select:focus-visible, .sv-set input:focus-visible, .sv-set a:focus-visible,
.sv-set-move button:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
.sv-set-move { display: flex; flex-direction: column; gap: 4px; padding: 6px 8px; border: 2px solid var(--outline); background: var(--surface-alt);
  font: 600 12px/1.3 var(--font-body); color: var(--on-surface); }
.sv-set-move h3 { margin: 0; font: 600 14px/1.1 var(--font-pixel); }
.sv-set-move p { margin: 0; }
.sv-set-move__row { display: flex; flex-wrap: wrap; gap: 4px; }
.sv-set-move__row button:first-child { background: var(--primary); color: var(--on-primary); }
@media (pointer: coarse) {
  .sv-set__switch, .sv-set__btn, .sv-set__help, .sv-set-move button, .sv-set .sv-newcafe-open, .sv-set__notify { min-height: 44px; }
  .sv-set__seg button { min-height: 40px; }
  .sv-set__slider input { min-height: 36px; }
  .sv-set__lang select { min-height: 44px; }
}
`;

/** A switch button (role switch); its state is `aria-checked`. */
export function createSwitch(doc: Document, label: string, title?: string): HTMLButtonElement {
  const b = makeButton(doc, 'sv-set__switch');
  b.setAttribute('role', 'switch');
  b.setAttribute('aria-checked', 'false');
  if (title) b.title = title;
  b.append(make(doc, 'span', 'sv-set__knob'), make(doc, 'span', '', label));
  return b;
}

interface Choice<T> {
  value: T;
  label: string;
  title?: string;
  aria?: string;
}

/** A segmented radio group; answers the group and a function marking the chosen value. */
function radioGroup<T>(doc: Document, name: string, choices: readonly Choice<T>[], pick: (value: T) => void, title?: string) {
  const wrap = make(doc, 'div', 'sv-set__choices');
  const seg = make(doc, 'div', 'sv-set__seg');
  seg.setAttribute('role', 'radiogroup');
  seg.setAttribute('aria-label', name);
  if (title) wrap.title = title;
  const buttons = choices.map((c) => {
    const b = makeButton(doc, '', c.label);
    b.setAttribute('role', 'radio');
    if (c.title) b.title = c.title;
    if (c.aria) b.setAttribute('aria-label', c.aria);
    b.addEventListener('click', () => pick(c.value));
    seg.append(b);
    return b;
  });
  // Arrow keys move the choice, as in any radio group; only the chosen one is a tab stop.
  seg.addEventListener('keydown', (e) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[e.key] ?? 0;
    const at = buttons.indexOf(doc.activeElement as HTMLButtonElement);
    if (!step || at < 0) return;
    e.preventDefault();
    const next = (at + step + buttons.length) % buttons.length;
    buttons[next]!.focus();
    pick(choices[next]!.value);
  });
  wrap.append(make(doc, 'span', 'sv-set__label', name), seg);
  const mark = (value: T) => {
    const chosen = choices.findIndex((c) => c.value === value);
    buttons.forEach((b, i) => {
      setAttr(b, 'aria-checked', String(i === chosen));
      const stop = i === (chosen < 0 ? 0 : chosen) ? 0 : -1;
      if (b.tabIndex !== stop) b.tabIndex = stop;
    });
  };
  return { el: wrap, mark };
}

function slider(doc: Document, label: string, accessible: string, change: (value: number) => void) {
  const row = make(doc, 'label', 'sv-set__slider');
  const input = make(doc, 'input');
  input.type = 'range';
  input.min = '0';
  input.max = '100';
  input.step = '5';
  input.setAttribute('aria-label', accessible);
  const out = make(doc, 'output');
  input.addEventListener('input', () => change(Number(input.value) / 100));
  row.append(make(doc, 'span', 'sv-set__label', label), input, out);
  const draw = (value: number) => {
    const n = Math.round(value * 100);
    // A slider being dragged or arrowed keeps its own value.
    if (doc.activeElement !== input && input.value !== String(n)) input.value = String(n);
    setText(out, translate('settings.percent', { n }));
  };
  return { el: row, draw };
}

function browserLanguages(win: Window | null): readonly string[] {
  const nav = win?.navigator;
  if (!nav) return [];
  return nav.languages?.length ? nav.languages : nav.language ? [nav.language] : [];
}

function languageRow(doc: Document, change: (locale: Settings['locale']) => void) {
  const row = make(doc, 'div', 'sv-set__lang');
  row.title = translate('lang.title');
  const label = make(doc, 'label', 'sv-set__label', languageLabel(translate('lang.label')));
  const select = make(doc, 'select');
  select.id = `sv-set-lang-${Math.random().toString(36).slice(2, 8)}`;
  label.htmlFor = select.id;
  const device = nativeLocaleNames[matchNavigatorLocale(browserLanguages(doc.defaultView))];
  const auto = make(doc, 'option', '', translate('lang.auto', { name: device }));
  auto.value = 'auto';
  select.append(auto);
  for (const code of supportedLocales) {
    const option = make(doc, 'option', '', nativeLocaleNames[code]);
    option.value = code;
    option.lang = code;
    select.append(option);
  }
  select.addEventListener('change', () => change(select.value as Settings['locale']));
  row.append(label, select);
  if (currentLocale() !== 'en') row.append(make(doc, 'p', 'sv-set__note', translate('lang.reviewNote')));
  const draw = (locale: Settings['locale'] | undefined) => {
    const value = locale ?? 'auto';
    if (doc.activeElement !== select && select.value !== value) select.value = value;
  };
  return { el: row, draw };
}

/** The "Move your café" card: copy a code out, or paste one in. */
export function moveCafeCard(
  doc: Document,
  onMoveCafe: (view: 'export' | 'import') => void,
  onNewHome?: () => Promise<unknown>,
): HTMLElement {
  ensureStyle(doc, 'sv-set-style', SETTINGS_CSS);
  const card = make(doc, 'section', 'sv-set-move');
  const head = make(doc, 'h3', '', translate('settings.moveCafe'));
  head.id = `sv-set-move-${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;
  card.setAttribute('aria-labelledby', head.id);
  const copy = makeButton(doc, '', translate('settings.moveCopy'));
  const paste = makeButton(doc, '', translate('settings.movePaste'));
  copy.setAttribute('aria-haspopup', 'dialog');
  paste.setAttribute('aria-haspopup', 'dialog');
  copy.addEventListener('click', () => onMoveCafe('export'));
  paste.addEventListener('click', () => onMoveCafe('import'));
  const row = make(doc, 'div', 'sv-set-move__row');
  row.append(copy, paste);
  card.append(head, make(doc, 'p', 'sv-set__note', translate('settings.moveHint')), row);
  if (onNewHome) {
    const status = make(doc, 'p', 'sv-set__note', translate('newHome.title'));
    status.setAttribute('role', 'status');
    const go = makeButton(doc, '', translate('newHome.go'));
    go.addEventListener('click', () => {
      go.disabled = true;
      onNewHome().catch(() => {
        go.disabled = false;
        setText(status, translate('newHome.failed'));
      });
    });
    card.append(status, go);
  }
  return card;
}

export function createSettingsPanel(o: SettingsPanelOptions): SettingsPanel {
  const doc = o.doc ?? document;
  ensureStyle(doc, 'sv-set-style', SETTINGS_CSS);
  const desktopApp = o.desktopApp ?? isDesktopShell(doc.defaultView);
  const music = o.music === true;
  const sessionStart = o.sessionStart ?? startsWithSession(doc.defaultView?.navigator.userAgent ?? '');
  const rows = o.rows ?? {};
  const el = make(doc, 'section', 'sv-set');
  // The panel sits in other panels; the mark keeps it in the strip's hit mask wherever it goes.
  el.setAttribute('data-hit-solid', '');
  el.setAttribute('aria-label', translate('buildMenu.tab.more'));
  const draws: (() => void)[] = [];
  const add = (node: HTMLElement | null | undefined) => {
    if (node) el.append(node);
  };

  if (o.onHelp) {
    const help = makeButton(doc, 'sv-set__help', translate('settings.help'));
    help.setAttribute('aria-haspopup', 'dialog');
    help.addEventListener('click', () => o.onHelp?.());
    add(help);
  }

  const lang = languageRow(doc, (locale) => o.onChange({ locale }));
  add(lang.el);
  draws.push(() => lang.draw(o.get().locale));

  const grid = make(doc, 'div', 'sv-set__grid');
  for (const row of visibleSwitches({ desktopApp, music })) {
    const label = sessionStart && row.sessionLabel ? row.sessionLabel : row.label;
    const sw = createSwitch(doc, translate(label), row.title ? translate(row.title) : undefined);
    sw.dataset.key = row.key;
    sw.addEventListener('click', () => o.onChange({ [row.key]: !o.get()[row.key] }));
    grid.append(sw);
    draws.push(() => setAttr(sw, 'aria-checked', String(o.get()[row.key] === true)));
  }
  add(grid);

  const volume = slider(doc, translate('settings.volume'), translate('settings.volumeLabel'), (volume) => o.onChange({ volume }));
  add(volume.el);
  draws.push(() => volume.draw(o.get().volume));
  if (music) {
    const musicVolume = slider(doc, translate('settings.music'), translate('settings.musicVolumeLabel'), (musicVolume) =>
      o.onChange({ musicVolume }),
    );
    add(musicVolume.el);
    draws.push(() => musicVolume.draw(o.get().musicVolume));
  }

  const pop = radioGroup(
    doc,
    translate('settings.beanPopSound'),
    [
      { value: 'every', label: translate('settings.popEvery') },
      { value: 'occasional', label: translate('settings.popOccasional'), title: translate('settings.popOccasionalTitle') },
      { value: 'off', label: translate('settings.popOff') },
    ] as const,
    (beanPopSound) => o.onChange({ beanPopSound }),
  );
  const theme = radioGroup(
    doc,
    translate('settings.theme'),
    [
      { value: 'auto', label: translate('settings.themeAuto') },
      { value: 'day', label: translate('settings.themeDay') },
      { value: 'night', label: translate('settings.themeNight') },
    ] as const,
    (theme) => o.onChange({ theme }),
  );
  const intention = radioGroup(
    doc,
    translate('settings.intention'),
    intentionChoices.map((c) => ({
      value: c.minutes,
      label: c.label,
      aria:
        c.minutes === 0
          ? translate('settings.intentionOff')
          : c.minutes < 60
            ? translate('settings.intentionMinutes', { n: c.minutes })
            : translate('settings.intentionHours', { n: c.minutes / 60 }),
    })),
    (intentionMinutes) => o.onChange({ intentionMinutes }),
    translate('settings.intentionTitle'),
  );
  add(pop.el);
  add(theme.el);
  add(intention.el);
  draws.push(() => {
    const s = o.get();
    pop.mark(s.beanPopSound);
    theme.mark(s.theme);
    intention.mark(s.intentionMinutes ?? 0);
  });

  if (o.onNewCafe) add(newCafeSettingsRow(o.onNewCafe));
  for (const section of o.extraSections?.() ?? []) add(section);

  const updates = desktopApp ? (rows.updates?.() ?? null) : null;
  add(updates);
  const toggle = rows.notifyToggle?.({ get: () => o.get().updateNotify, set: (updateNotify) => o.onChange({ updateNotify }) });
  if (toggle) {
    (updates ?? el).append(toggle.el);
    draws.push(toggle.refresh);
  }

  add(rows.shelter?.());
  add(make(doc, 'p', 'sv-set__note sv-set__privacy', rows.privacy?.() ?? translate('settings.privacy')));
  add(rows.getApp?.());
  add(rows.tip?.());
  add(rows.legal?.());

  const moveCard = o.onMoveCafe ? moveCafeCard(doc, o.onMoveCafe, o.onNewHome) : null;
  const refresh = () => {
    for (const draw of draws) draw();
  };
  refresh();
  return {
    el,
    moveCard,
    refresh,
    destroy() {
      el.remove();
      moveCard?.remove();
    },
  };
}
