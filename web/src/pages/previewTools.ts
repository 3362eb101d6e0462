// The preview's tools drawer for developers: pixel scale, forced cat states,
// debug outlines, a live readout, and a simulated focus loop that adds active
// minutes, fakes time away and resets the save behind a second click.
import { translate } from '../core/i18n';
import { formatFocusTime } from '../game/rules/economy';
import type { ExposedGame } from '../app/mount';
import type { Stage } from '../stage/stage';
import { el, ensureStyle, make, makeButton, setText } from '../ui/dom';

const READOUT_MS = 250;
const DEV_PANEL_MS = 500;
export const RESET_CONFIRM_MS = 3000;
const TEST_GRANT = 500;
const FORCEABLE = ['idle', 'walk', 'sit', 'sleep', 'stretch'] as const;

export interface ToolsDrawer {
  refreshCats(): void;
}

interface DrawerOptions {
  doc: Document;
  root: HTMLElement;
  stage: Stage;
  game: ExposedGame;
  strip: HTMLElement;
  setScale(scale: number | null): void;
  setDebug(on: boolean): void;
}

function section(doc: Document, title: string): HTMLElement {
  const s = make(doc, 'section', 'pv-section');
  s.append(make(doc, 'h3', 'pv-section__title', title));
  return s;
}

/** Rows of name → value, rewritten in place. */
function readoutList(doc: Document, className: string): { el: HTMLElement; write(rows: [string, string][]): void } {
  const list = make(doc, 'dl', className);
  const write = (rows: [string, string][]) => {
    while (list.children.length > rows.length * 2) list.lastElementChild!.remove();
    rows.forEach(([k, v], i) => {
      if (list.children.length <= i * 2) list.append(make(doc, 'dt'), make(doc, 'dd'));
      setText(list.children[i * 2]!, k);
      setText(list.children[i * 2 + 1]!, v);
    });
  };
  return { el: list, write };
}

function scaleButtons(doc: Document, setScale: (s: number | null) => void): HTMLElement {
  const box = section(doc, translate('preview.scale'));
  const group = el(doc, 'div', { className: 'pv-row', attrs: { role: 'group', 'aria-label': translate('preview.scale') } });
  const choices: [string, number | null][] = [
    [translate('preview.scaleAuto'), null],
    ...[2, 3, 4].map((n): [string, number] => [translate('preview.scaleN', { n }), n]),
  ];
  const buttons = choices.map(([label, value]) => {
    const b = makeButton(doc, 'pv-btn', label);
    b.setAttribute('aria-pressed', String(value === null));
    b.addEventListener('click', () => {
      for (const other of buttons) other.setAttribute('aria-pressed', String(other === b));
      setScale(value);
    });
    return b;
  });
  group.append(...buttons);
  box.append(group);
  return box;
}

function catStates(doc: Document, game: ExposedGame, stage: Stage): { el: HTMLElement; refresh(): void } {
  const box = section(doc, translate('preview.animation'));
  const body = make(doc, 'div', 'pv-cats');
  box.append(body);
  const refresh = () => {
    body.replaceChildren();
    if (game.actors.size === 0) body.append(make(doc, 'p', 'pv-note', translate('preview.noCats')));
    for (const [id, actor] of game.actors) {
      const select = el(doc, 'select', { className: 'pv-select', attrs: { id: `pv-cat-${id}` } });
      select.append(el(doc, 'option', { text: translate('preview.stateAuto'), attrs: { value: '' } }));
      for (const state of FORCEABLE) {
        const label = actor.availableTags.includes(state) ? state : translate('preview.stateFallback', { state });
        select.append(el(doc, 'option', { text: label, attrs: { value: state } }));
      }
      select.value = actor.forced ?? '';
      select.addEventListener('change', () => {
        actor.setForced(select.value || null);
        game.schedule();
        stage.requestRender();
      });
      body.append(el(doc, 'label', { className: 'pv-label', text: actor.displayName, attrs: { for: select.id } }), select);
    }
    for (const error of game.sheetErrors) body.append(make(doc, 'p', 'pv-note pv-note--error', error));
  };
  return { el: box, refresh };
}

export function buildToolsDrawer(o: DrawerOptions): ToolsDrawer {
  const { doc, root, stage, game } = o;
  const panel = el(doc, 'aside', { className: 'pv-panel', attrs: { 'aria-label': translate('preview.controls') } });
  const head = make(doc, 'h2', 'pv-panel__title', 'Sorvane');
  head.append(make(doc, 'small', '', translate('preview.overlayPreview')));
  const cats = catStates(doc, game, stage);
  const debugLabel = make(doc, 'label', 'pv-check');
  const debug = el(doc, 'input', { attrs: { type: 'checkbox' } });
  debug.addEventListener('change', () => o.setDebug(debug.checked));
  debugLabel.append(debug, doc.createTextNode(translate('preview.debug')));
  const readout = readoutList(doc, 'pv-readout');
  panel.append(head, scaleButtons(doc, o.setScale), cats.el, debugLabel, readout.el);
  root.append(panel);

  const toggle = makeButton(doc, 'pv-toggle', translate('preview.tools'));
  toggle.setAttribute('aria-label', translate('preview.toggleTools'));
  toggle.setAttribute('aria-expanded', 'false');
  toggle.addEventListener('click', () => {
    const open = panel.classList.toggle('is-open');
    toggle.setAttribute('aria-expanded', String(open));
    setText(toggle, translate(open ? 'common.close' : 'preview.tools'));
  });
  root.append(toggle);

  if (game.sim) panel.append(devFocusLoop(doc, game));
  setInterval(() => {
    const s = stage.size;
    readout.write([
      ['fps', String(stage.measuredFps)],
      ['ticker', stage.running ? 'running' : 'stopped'],
      ['scale', `${s.scale}× @ dpr ${Math.round(stage.dpr * 100) / 100}`],
      ['café', `${Math.round(s.cssWidth)}×${Math.round(s.cssHeight)}`],
      ...[...game.actors.values()].map((a): [string, string] => [a.displayName, a.clipName ?? '']),
    ]);
  }, READOUT_MS);
  return { refreshCats: cats.refresh };
}

const DEV_CSS = `
.sv-dev { margin-top: 12px; padding-top: 8px; border-top: 2px dashed var(--outline); }
.sv-dev__row { display: flex; flex-wrap: wrap; gap: 4px; margin: 6px 0; }
.sv-dev__reset { background: var(--warning); }
.sv-dev dl { display: grid; grid-template-columns: auto 1fr; gap: 0 8px; margin: 0; font-size: 13px; }
.sv-dev dd { margin: 0; font-variant-numeric: tabular-nums; }
`;

/** "Reset save" asks "Sure?" and acts only on a second click within 3 s. */
export function confirmingButton(doc: Document, label: string, act: () => void): HTMLButtonElement {
  const b = makeButton(doc, 'pv-btn sv-dev__reset', label);
  let timer: ReturnType<typeof setTimeout> | null = null;
  b.addEventListener('click', () => {
    if (timer === null) {
      setText(b, 'Sure?');
      timer = setTimeout(() => {
        timer = null;
        setText(b, label);
      }, RESET_CONFIRM_MS);
      return;
    }
    clearTimeout(timer);
    timer = null;
    setText(b, label);
    act();
  });
  return b;
}

/** The dev panel's state list: the focus loop's figures, then every catalogue cat as the save knows it. */
export function devStateRows(game: Pick<ExposedGame, 'engine' | 'actors'>): [string, string][] {
  const { engine } = game;
  const { save } = engine;
  const roll = Math.max(0, Math.round(engine.secondsUntilRoll));
  const cats = engine.content.cats.map((def): [string, string] => {
    const cat = save.cats[def.id];
    const seen = `${cat?.status ?? 'unknown'} v${cat?.visits ?? 0} b${cat?.bond ?? 0}`;
    return [def.name, game.actors.has(def.id) ? `${seen} ●` : seen];
  });
  return [
    ['beans', String(save.beans)],
    ['this hour', `${save.hourBucket.beansThisHour}/150`],
    ['focus', formatFocusTime(save.lifetime.focusSeconds)],
    ['today', formatFocusTime(save.progress.todayFocusSeconds)],
    ['mult', `${engine.multiplier.toFixed(2)}×`],
    ['next roll', `${Math.floor(roll / 60)}:${String(roll % 60).padStart(2, '0')}`],
    ['tracking', save.settings.trackingEnabled ? 'on' : 'off'],
    ['receipt', save.pendingReceipt ? 'pending' : '—'],
    ...cats,
  ];
}

function devFocusLoop(doc: Document, game: ExposedGame): HTMLElement {
  ensureStyle(doc, 'sv-dev-style', DEV_CSS);
  const sim = game.sim!;
  const box = el(doc, 'section', { className: 'sv-dev', attrs: { 'aria-label': 'Dev tools' } });
  box.append(make(doc, 'h3', 'pv-section__title', 'Dev: focus loop'));
  const row = make(doc, 'div', 'sv-dev__row');
  const action = (label: string, fn: () => void) => {
    const b = makeButton(doc, 'pv-btn', label);
    b.addEventListener('click', fn);
    return b;
  };
  row.append(
    action('+10 min', () => sim.advance(600)),
    action('+60 min', () => sim.advance(3600)),
    action('Away 2 h', () => sim.resume(7200)),
    action('+500 beans', () => game.addBeansForTesting(TEST_GRANT)),
    confirmingButton(doc, 'Reset save', () => void game.resetSave()),
  );
  const state = readoutList(doc, '');
  box.append(row, state.el);
  const refresh = () => state.write(devStateRows(game));
  refresh();
  setInterval(refresh, DEV_PANEL_MS);
  return box;
}
