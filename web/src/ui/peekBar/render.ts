// Writes one HUD state into the peek bar's rows: the bean pill, earnings,
// streak, the optional lines and whether feeding is allowed.
import { formatDuration, PHRASE_SEPARATOR, translate } from '../../core/i18n';
import { make, setAttr, setClass, setHidden, setText } from '../dom';
import { statusTip, type HudState } from '../hud';
import { setPixelText } from '../pixelText';
import type { PeekCore } from './state';
import { closeTip, setTip } from './tip';

/**
 * Writes a streak text as unbreakable parts split at its " · ", so a line breaks
 * only before a separator ("23m streak" never splits); the part elements are
 * reused while their number stays the same.
 */
function setPhrases(el: HTMLElement, text: string): void {
  if (el.textContent === text) return;
  const parts = text.split(PHRASE_SEPARATOR);
  const spans = [...el.children] as HTMLElement[];
  if (spans.length === parts.length && el.childNodes.length === parts.length * 2 - 1) {
    spans.forEach((span, i) => setText(span, parts[i]!));
    return;
  }
  const doc = el.ownerDocument;
  el.replaceChildren(
    ...parts.flatMap((part, i) => {
      const span = make(doc, 'span', 'sv-peek__phrase', part);
      return i ? [doc.createTextNode(PHRASE_SEPARATOR), span] : [span];
    }),
  );
}

function renderPill(core: PeekCore, hud: HudState): void {
  const { state, view } = core;
  const { pill } = view;
  if (state.prevBeans !== null && hud.beans > state.prevBeans) {
    pill.classList.remove('is-pulse');
    void pill.offsetWidth;
    pill.classList.add('is-pulse');
  }
  state.prevBeans = hud.beans;
  setPixelText(view.pillNum, String(Math.floor(hud.beans)));
  setText(
    view.pillUnit,
    hud.earnings || hud.beans > 0 ? translate('peekBar.beanUnit', { n: hud.beans }) : translate('peekBar.beanUnitZero'),
  );
}

function renderEarnings(core: PeekCore, hud: HudState): void {
  const { view } = core;
  setText(view.todayLine, translate('peekBar.today', { time: formatDuration(hud.todayFocusSeconds) }));
  const e = hud.earnings;
  setHidden(view.status, !e);
  setHidden(view.hourLine, !e);
  setHidden(view.sep, !e);
  if (e) {
    setAttr(view.status, 'data-tone', e.status.tone);
    setText(view.statusText, e.status.text);
    setTip(core, view.status, statusTip(e.status.tone, e.cap));
    const beans = Math.min(e.cap, Math.max(0, e.beansThisHour));
    setText(view.hourLine, translate('peekBar.hourLine', { beans, cap: e.cap }));
    setTip(core, view.hourLine, translate('peekBar.hourTip', { cap: e.cap }));
    setAttr(view.hourLine, 'data-full', beans >= e.cap ? 'true' : null);
  }
  setHidden(view.meta, false);

  const streak = e ? hud.streak : null;
  setHidden(view.streakRow, !streak);
  if (streak) {
    setPhrases(view.streakText, streak.text);
    setPhrases(view.streakNext, streak.next);
    setAttr(view.streakRow, 'data-tone', streak.tone);
  }
}

function renderLines(core: PeekCore, hud: HudState): void {
  const { view } = core;
  for (const [line, text] of [
    [view.growthLine, hud.growth],
    [view.regularLine, hud.regular],
    [view.intentionLine, hud.intention],
  ] as const) {
    setHidden(line, text === null);
    if (text !== null) setText(line, text);
  }
  setHidden(view.errandLine, hud.errand === null);
  if (hud.errand) {
    setText(view.errandLine, hud.errand.text);
    setTip(core, view.errandLine, hud.errand.tip);
  }
  const { focusLink } = view;
  if (focusLink) {
    setHidden(focusLink, hud.focusAction === null);
    if (hud.focusAction) {
      setText(focusLink, hud.focusAction.label);
      setAttr(focusLink, 'title', hud.focusAction.title);
    }
  }
}

// A refused feed stays pressable: pressing it explains why in the tip.
function renderFeed(core: PeekCore, hud: HudState): void {
  const { state, view } = core;
  const reason = hud.canFeed ? null : (hud.feedBlocked ?? translate('peekBar.notEnoughBeans'));
  state.feedReason = reason;
  setAttr(view.feed, 'aria-disabled', reason === null ? 'false' : 'true');
  setClass(view.feed, 'is-disabled', reason !== null);
  setAttr(view.feed, 'title', reason ?? translate('peekBar.feedTitle'));
  if (state.tipOpener === view.feed) {
    if (reason === null) closeTip(core);
    else setText(view.tip, reason);
  }
}

export function renderHud(core: PeekCore, hud: HudState): void {
  renderPill(core, hud);
  renderEarnings(core, hud);
  renderLines(core, hud);
  renderFeed(core, hud);
}
