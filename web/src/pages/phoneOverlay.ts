// The phone host's floating window: the café room alone with a status pill
// under it. The game runs in full, but only its canvas shows; a tap on the
// pill opens the full café. The host is told the content's size whenever it
// changes so the window can fit it.
import '../app/game.css';
import './phoneOverlay.css';
import { createNativeActivity } from '../core/activity/native';
import { formatNumber, translate } from '../core/i18n';
import { formatFocusTime } from '../game/rules/economy';
import { isAndroidHost, tellPhoneHost } from '../app/external';
import { exposeGame } from '../app/gameHooks';
import { mountGame, type GameHandle } from '../app/mount';
import { Stage } from '../stage/stage';
import { make, makeButton, setAttr, setText } from '../ui/dom';
import type { HudState } from '../ui/hud';
import { cardStatus, fitScaleLimit, overlayBox, perfProfile, watchPowerHints } from './phoneProfile';
import { PAGE_CAFE_HEIGHT as BASE_H, PAGE_CAFE_WIDTH as BASE_W } from '../stage/scale';

/** Reports the box's size to the host, only when it changed. */
export function sizeReporter(report: (w: number, h: number) => void): (w: number, h: number) => void {
  let last = '';
  return (w, h) => {
    const width = Math.ceil(w);
    const height = Math.ceil(h);
    if (!(width > 0 && height > 0)) return;
    const key = `${width}x${height}`;
    if (key === last) return;
    last = key;
    report(width, height);
  };
}

export async function startPhoneOverlay(root: HTMLElement): Promise<void> {
  const doc = root.ownerDocument;
  doc.documentElement.classList.add('po-page');
  const box = make(doc, 'div', 'po');
  const host = make(doc, 'div', 'po-host');
  const pill = makeButton(doc, 'po-status');
  const beansBox = make(doc, 'span', 'po-beans');
  const beans = make(doc, 'span', 'po-beans__num', '0');
  beansBox.append(make(doc, 'span', 'po-beans__icon'), beans);
  const state = make(doc, 'span', 'po-state', translate('pocket.paused'));
  const focus = make(doc, 'span', 'po-focus');
  pill.append(beansBox, make(doc, 'span', 'po-dot'), state, focus);
  box.append(host, pill);
  root.append(box);

  const stage = await Stage.create({ parent: host, baseWidth: BASE_W, baseHeight: BASE_H, maxDpr: 2 });
  const fitBox = overlayBox(screen.width, screen.height);
  stage.setScaleLimit((bw, bh, dpr) => fitScaleLimit(fitBox, dpr, bw, bh));
  const report = sizeReporter((w, h) => tellPhoneHost('setContentSize', w, h));
  const measure = () =>
    requestAnimationFrame(() => {
      const r = box.getBoundingClientRect();
      report(r.width, r.height);
    });
  stage.onResize(measure);

  let game: GameHandle | null = null;
  const power = watchPowerHints(() => applyProfile());
  const applyProfile = () => {
    const p = perfProfile({ view: 'card', ...power.get() });
    stage.setMaxFps(p.fps);
    stage.setMaxDpr(p.maxDpr);
    game?.setSuspended(p.still);
  };
  const native = isAndroidHost() ? createNativeActivity() : null;
  pill.addEventListener('click', () => {
    if (!tellPhoneHost('openFull')) location.assign(`${location.pathname}?pocket=1&view=full`);
  });

  let lastKey = '';
  const updatePill = (hud: HudState) => {
    const status = cardStatus(hud);
    const firstRun = game?.engine.needsFirstRun === true;
    const waiting = firstRun || game?.engine.save.pendingReceipt != null;
    const key = [hud.beans, status.tone, status.text, hud.todayFocusSeconds, waiting].join('|');
    if (key === lastKey) return;
    lastKey = key;
    setText(beans, formatNumber(hud.beans));
    setAttr(pill, 'data-tone', status.tone);
    setAttr(pill, 'data-attention', String(waiting));
    if (waiting) {
      setText(state, translate(firstRun ? 'pocket.tapToOpen' : 'phone.welcomeBack'));
      setText(focus, '');
      setAttr(pill, 'aria-label', translate('phone.openWaitingAria'));
    } else {
      setText(state, status.tone === 'brewing' ? translate('phone.brewing') : status.text);
      setText(focus, formatFocusTime(hud.todayFocusSeconds));
      setAttr(pill, 'aria-label', translate('phone.openAria', { n: hud.beans, status: status.text }));
    }
    measure();
  };

  const mounted = await mountGame({
    stage,
    host,
    simulated: false,
    hiddenIsIdle: true,
    // In a plain browser the page, not an app, keeps the café brewing.
    phoneCopy: native !== null,
    widgetSnapshots: true,
    ...(native ? { activity: native.activity, autoFocus: true } : {}),
    // Under the pill, inside the measured window; the overlay has no menu to name.
    storageNotice: { parent: box, withPath: false },
    onHud: updatePill,
    onRoomChanged: measure,
  });
  game = mounted.game;
  applyProfile();
  game.start();
  updatePill(game.hud());
  measure();
  tellPhoneHost('onReady', 'overlay');
  window.__sorvane = { overlay: true, stage, game: exposeGame(game, mounted.hooks), engine: game.engine };
}
