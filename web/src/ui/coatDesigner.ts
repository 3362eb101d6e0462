// The coat designer: pattern, colour, white markings and eyes for one of the
// player's own cats, a name, and an animated preview of the recoloured sheet.
// Every choice is merged into the coat and normalised, so the four groups
// only ever offer what the current pattern and colour allow.
import { translate } from '../core/i18n';
import {
  catNameMaxCodePoints,
  coatColourName,
  coatColoursByPattern,
  coatEyeName,
  coatPatternName,
  coatPatterns,
  coatPatternShortName,
  coatSwatch,
  coatWhiteName,
  describeCoat,
  eyeColours,
  eyePaletteColours,
  normalizeCoat,
  sanitizeCatName,
  whiteOptions,
  type Coat,
} from '../game/content';
import { focusUnlessTouch } from './modalStack';
import { codexFrame, fitScroller } from './codexFrame';
import { ensureStyle, focusQuietly, make, makeButton, prefersReducedMotion, setText } from './dom';

export interface CoatLookFrame {
  x: number;
  y: number;
  w: number;
  h: number;
  duration: number;
}

export interface CoatLook {
  canvas: CanvasImageSource;
  frame(clip: string, index: number): CoatLookFrame | null;
}

export interface CoatDesignerOptions {
  host: HTMLElement;
  mode: 'create' | 'edit';
  design: Coat;
  name: string;
  look: (coat: Coat) => CoatLook | null;
  css: (paletteName: string) => string;
  onSave: (coat: Coat, name: string) => void;
  onClose: () => void;
}

export const PREVIEW_POSES = ['idle', 'walk', 'sit', 'play', 'stretch', 'sleep'] as const;
export const POSE_MS = 2600;
const FULL_BODY_PX = 380;
const FLOOR_BODY_PX = 96;
/** Below this the preview shrinks to half size, the coat line is left to screen readers and the note goes. */
const SHORT_BODY_PX = 240;
/** The least height that shows the name, the preview and a row of patterns. */
const MIN_PANEL_PX = 247;

const COAT_CSS = `
.sv-coat__close { margin-left: auto; }
.sv-coat__body { overflow-y: auto; max-height: 380px; overscroll-behavior: contain; scrollbar-width: thin;
  display: flex; flex-direction: column; gap: 6px; }
.sv-coat__hero { display: flex; gap: 8px; align-items: flex-start; }
.sv-coat__preview { flex: none; width: 132px; height: 132px; padding: 0; border: 2px solid var(--outline); cursor: pointer;
  background: linear-gradient(var(--surface-sunk) 0 70%, var(--surface-alt) 70% 100%); display: grid; place-items: center; }
.sv-coat__preview canvas { width: 128px; height: 128px; }
.sv-coat__who { display: flex; flex-direction: column; gap: 3px; min-width: 0; flex: 1; }
.sv-coat__label { font: 600 13px/1.1 var(--font-pixel); }
.sv-coat__input { box-sizing: border-box; width: 100%; min-height: 28px; padding: 2px 6px; border: 2px solid var(--outline); background: var(--surface-alt);
  color: var(--on-surface); font: 600 14px/1.2 var(--font-body); }
.sv-coat__input[aria-invalid="true"] { border-color: var(--error); }
.sv-coat__hint { color: var(--on-surface-muted); font-size: 11px; }
.sv-coat__hint.is-error { color: var(--error); }
.sv-coat__desc { font-size: 12px; }
.sv-coat__group { margin: 0; padding: 4px 6px; border: 2px solid var(--surface-sunk); }
.sv-coat__group[hidden] { display: none; }
.sv-coat__legend { padding: 0 2px; font: 600 13px/1.1 var(--font-pixel); }
.sv-coat__value { color: var(--on-surface-muted); font-weight: 400; }
.sv-coat__opts { display: flex; flex-wrap: wrap; gap: 4px; }
.sv-coat__opts--pattern { display: grid; grid-template-columns: repeat(5, 1fr); }
.sv-coat__opt { position: relative; display: flex; flex-direction: column; align-items: center; gap: 1px; cursor: pointer; border: 2px solid transparent; padding: 1px; }
.sv-coat__opt input { position: absolute; opacity: 0; width: 1px; height: 1px; margin: 0; }
.sv-coat__opt:has(input:checked) { border-color: var(--outline); background: var(--surface-sunk); }
.sv-coat__opt:has(input:focus-visible) { outline: 2px solid var(--focus-ring); }
.sv-coat__opt canvas { width: 48px; height: 48px; }
.sv-coat__optText { font: 500 11px/1 var(--font-pixel); }
.sv-coat__opt--colour { width: 44px; height: 44px; justify-content: center; box-sizing: border-box; }
.sv-coat__chip { width: 28px; height: 28px; border: 2px solid var(--outline); box-sizing: border-box; }
.sv-coat__eye { width: 22px; height: 22px; border-radius: 50%; border: 2px solid var(--outline); box-sizing: border-box; }
.sv-coat__opt--eye { width: 44px; height: 44px; justify-content: center; box-sizing: border-box; }
.sv-coat__opt--white { min-height: 28px; padding: 2px 8px; justify-content: center; border-color: var(--surface-sunk); }
.sv-coat__foot { display: flex; flex-direction: column; gap: 3px; }
.sv-coat__more { align-self: center; display: flex; align-items: center; gap: 4px; margin: -2px 0; padding: 0 6px; border: 0; background: none;
  color: var(--on-surface-muted); font: 500 11px/14px var(--font-pixel); cursor: pointer; }
.sv-coat__more::before { content: ""; width: 7px; height: 4px; background: currentColor; clip-path: polygon(0 0, 100% 0, 50% 100%); }
.sv-coat__more.is-spent { visibility: hidden; }
.sv-coat.is-short .sv-coat__preview { width: 68px; height: 68px; }
.sv-coat.is-short .sv-coat__preview canvas { width: 64px; height: 64px; }
.sv-coat.is-short { gap: 4px; }
.sv-coat.is-short .sv-coat__close { min-height: 22px; }
.sv-coat.is-short .sv-coat__note, .sv-coat.is-short .sv-coat__opt--pattern .sv-coat__optText { display: none; }
.sv-coat.is-short .sv-coat__desc { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }
.sv-coat__note { color: var(--on-surface-muted); font-size: 11px; }
`;

let dialogCount = 0;

type Group = 'pattern' | 'colour' | 'white' | 'eyes';

export function createCoatDesigner(o: CoatDesignerOptions): { el: HTMLElement; destroy(): void } {
  const doc = o.host.ownerDocument;
  const win = doc.defaultView;
  ensureStyle(doc, 'sv-coat-style', COAT_CSS);
  const uid = `sv-coat-${++dialogCount}`;
  let coat = normalizeCoat(o.design);
  let look = o.look(coat);

  const title = translate(o.mode === 'edit' ? 'coatDesigner.title.edit' : 'coatDesigner.title.create');
  const { wrap, panel, head } = codexFrame(doc, { kind: 'coat', title, aria: title });
  const close = makeButton(doc, 'sv-codex__btn sv-coat__close', translate('common.close'));
  close.setAttribute('aria-label', translate('coatDesigner.closeAria'));
  close.addEventListener('click', () => o.onClose());
  head.appendChild(close);

  const body = make(doc, 'div', 'sv-coat__body');
  // Shown while options lie below the scroller's edge; screen readers reach them anyway.
  const more = makeButton(doc, 'sv-coat__more', translate('coatDesigner.more'));
  more.tabIndex = -1;
  more.setAttribute('aria-hidden', 'true');
  panel.append(body, more);

  // Hero: preview and name.
  const hero = make(doc, 'div', 'sv-coat__hero');
  const previewBtn = makeButton(doc, 'sv-coat__preview');
  const preview = make(doc, 'canvas');
  preview.width = 32;
  preview.height = 32;
  previewBtn.appendChild(preview);
  const who = make(doc, 'div', 'sv-coat__who');
  const label = make(doc, 'label', 'sv-coat__label', translate('coatDesigner.name'));
  const input = make(doc, 'input', 'sv-coat__input');
  input.id = `${uid}-name`;
  label.htmlFor = input.id;
  input.type = 'text';
  input.maxLength = catNameMaxCodePoints;
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.setAttribute('enterkeyhint', 'done');
  input.value = o.name;
  const hint = make(doc, 'div', 'sv-coat__hint', translate('coatDesigner.nameHint', { n: catNameMaxCodePoints }));
  hint.id = `${uid}-hint`;
  input.setAttribute('aria-describedby', hint.id);
  const desc = make(doc, 'div', 'sv-coat__desc');
  desc.setAttribute('aria-live', 'polite');
  who.append(label, input, hint, desc);
  hero.append(previewBtn, who);
  body.appendChild(hero);

  // The four option groups.
  const groups: Record<Group, { set: HTMLFieldSetElement; value: HTMLElement; opts: HTMLElement }> = {
    pattern: makeGroup('pattern', 'coatDesigner.pattern'),
    colour: makeGroup('colour', 'coatDesigner.colour'),
    white: makeGroup('white', 'coatDesigner.white'),
    eyes: makeGroup('eyes', 'coatDesigner.eyes'),
  };
  function makeGroup(group: Group, key: string) {
    const set = make(doc, 'fieldset', `sv-coat__group sv-coat__group--${group}`);
    const legend = make(doc, 'legend', 'sv-coat__legend', `${translate(key)} · `);
    const value = make(doc, 'span', 'sv-coat__value');
    legend.appendChild(value);
    const opts = make(doc, 'div', `sv-coat__opts sv-coat__opts--${group}`);
    set.append(legend, opts);
    body.appendChild(set);
    return { set, value, opts };
  }

  // Foot.
  const foot = make(doc, 'div', 'sv-coat__foot');
  const save = makeButton(doc, 'sv-codex__btn sv-codex__btn--primary sv-coat__save');
  const note = make(
    doc,
    'div',
    'sv-coat__note',
    translate(o.mode === 'edit' ? 'coatDesigner.note.edit' : 'coatDesigner.note.create'),
  );
  foot.append(save, note);
  panel.appendChild(foot);

  const option = (
    group: Group,
    value: string,
    checked: boolean,
    aria: string,
    visual: HTMLElement,
    cls: string,
  ): HTMLLabelElement => {
    const wrapEl = make(doc, 'label', `sv-coat__opt ${cls}`);
    const radio = make(doc, 'input');
    radio.type = 'radio';
    radio.name = `${uid}-${group}`;
    radio.value = value;
    radio.checked = checked;
    radio.setAttribute('aria-label', aria);
    radio.addEventListener('change', () => choose(group, value));
    wrapEl.append(radio, visual);
    return wrapEl;
  };

  const patternThumb = (pattern: Coat['pattern']): HTMLElement => {
    const box = make(doc, 'span', 'sv-coat__thumb');
    const canvas = make(doc, 'canvas');
    canvas.width = 24;
    canvas.height = 24;
    const l = o.look(normalizeCoat({ ...coat, pattern }));
    const f = l?.frame('sit', 0);
    const ctx = f ? canvas.getContext('2d') : null;
    if (l && f && ctx) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(l.canvas, f.x + 4, f.y + 7, 24, 24, 0, 0, 24, 24);
    }
    box.append(canvas, make(doc, 'span', 'sv-coat__optText', coatPatternShortName(pattern)));
    return box;
  };

  const chip = (names: string[]): HTMLElement => {
    const el = make(doc, 'span', 'sv-coat__chip');
    const [a, b] = names.map((n) => o.css(n));
    el.style.background = b ? `linear-gradient(135deg, ${a} 0 50%, ${b} 50% 100%)` : (a ?? '');
    return el;
  };

  function renderGroups(): void {
    const g = groups;
    g.pattern.opts.replaceChildren(
      ...coatPatterns.map((p) =>
        Object.assign(option('pattern', p, coat.pattern === p, coatPatternName(p), patternThumb(p), 'sv-coat__opt--pattern'), {
          title: coatPatternName(p),
        }),
      ),
    );
    setText(g.pattern.value, coatPatternName(coat.pattern));
    g.colour.opts.replaceChildren(
      ...coatColoursByPattern[coat.pattern].map((c) => {
        const name = coatColourName(coat.pattern, c);
        const opt = option('colour', c, coat.color === c, name, chip(coatSwatch(coat.pattern, c)), 'sv-coat__opt--colour');
        opt.title = name;
        return opt;
      }),
    );
    setText(g.colour.value, coatColourName(coat.pattern, coat.color));
    const whites = whiteOptions(coat.pattern, coat.color);
    g.white.set.hidden = whites.length === 0;
    g.white.opts.replaceChildren(
      ...whites.map((w) =>
        option(
          'white',
          w,
          coat.white === w,
          translate('coatDesigner.whiteAria', { value: coatWhiteName(w) }),
          make(doc, 'span', 'sv-coat__optText', coatWhiteName(w)),
          'sv-coat__opt--white',
        ),
      ),
    );
    setText(g.white.value, coatWhiteName(coat.white));
    g.eyes.opts.replaceChildren(
      ...eyeColours.map((e) => {
        const dot = make(doc, 'span', 'sv-coat__eye');
        dot.style.background = o.css(eyePaletteColours[e]);
        return option(
          'eyes',
          e,
          coat.eyes === e,
          translate('coatDesigner.eyesAria', { colour: coatEyeName(e) }),
          dot,
          'sv-coat__opt--eye',
        );
      }),
    );
    setText(g.eyes.value, coatEyeName(coat.eyes));
  }

  const cleanName = (): string | undefined => sanitizeCatName(input.value);
  function renderTexts(): void {
    const name = cleanName();
    setText(
      desc,
      translate('coatDesigner.desc', { name: name ?? translate('coatDesigner.descFallback'), coat: describeCoat(coat) }),
    );
    if (o.mode === 'edit') setText(save, translate('coatDesigner.save.edit'));
    else setText(save, name ? translate('coatDesigner.save.named', { name }) : translate('coatDesigner.save.unnamed'));
  }

  function choose(group: Group, value: string): void {
    const key = group === 'colour' ? 'color' : group;
    coat = normalizeCoat({ ...coat, [key]: value } as Coat);
    look = o.look(coat);
    renderGroups();
    renderTexts();
    fit.refit();
    focusQuietly(groups[group].opts.querySelector<HTMLInputElement>('input:checked'));
    restartPreview(false);
  }

  function showNameError(): void {
    input.setAttribute('aria-invalid', 'true');
    hint.classList.add('is-error');
    setText(hint, translate('coatDesigner.nameError'));
    fit.refit();
    focusQuietly(input);
  }
  function clearNameError(): void {
    if (input.getAttribute('aria-invalid') !== 'true') return;
    input.removeAttribute('aria-invalid');
    hint.classList.remove('is-error');
    setText(hint, translate('coatDesigner.nameHint', { n: catNameMaxCodePoints }));
  }
  function trySave(): void {
    const name = cleanName();
    if (!name) return showNameError();
    o.onSave(coat, name);
  }
  input.addEventListener('input', () => {
    renderTexts();
    if (cleanName()) clearNameError();
  });
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    trySave();
  });
  save.addEventListener('click', trySave);

  // The preview: poses in turn, frames by their durations; still when asked.
  let pose = 0;
  let frame = 0;
  let frameTimer: ReturnType<typeof setTimeout> | null = null;
  let poseTimer: ReturnType<typeof setInterval> | null = null;
  let gone = false;
  const motionQuery = win?.matchMedia?.('(prefers-reduced-motion: reduce)') ?? null;
  const still = (): boolean => prefersReducedMotion(win) || doc.visibilityState === 'hidden';
  const poseName = (): string => (prefersReducedMotion(win) ? 'sit' : PREVIEW_POSES[pose]!);
  function draw(): number {
    const ctx = preview.getContext('2d');
    const f = look?.frame(poseName(), frame) ?? null;
    if (!ctx) return 0;
    ctx.clearRect(0, 0, 32, 32);
    if (!look || !f) return 0;
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(look.canvas, f.x, f.y, f.w, f.h, 0, 0, 32, 32);
    return f.duration;
  }
  function step(): void {
    frameTimer = null;
    const duration = draw();
    if (gone || still()) return;
    frame += 1;
    frameTimer = setTimeout(step, Math.max(80, duration > 0 ? duration : 200));
  }
  function labelPreview(): void {
    previewBtn.setAttribute(
      'aria-label',
      translate('coatDesigner.previewAria', { pose: translate('coatDesigner.pose', { pose: poseName() }) }),
    );
  }
  function restartPreview(nextPose: boolean): void {
    if (frameTimer) clearTimeout(frameTimer);
    if (poseTimer) clearInterval(poseTimer);
    frameTimer = null;
    poseTimer = null;
    if (nextPose) pose = (pose + 1) % PREVIEW_POSES.length;
    frame = 0;
    labelPreview();
    step();
    if (gone || still()) return;
    poseTimer = setInterval(() => {
      pose = (pose + 1) % PREVIEW_POSES.length;
      frame = 0;
      labelPreview();
      if (frameTimer) clearTimeout(frameTimer);
      step();
    }, POSE_MS);
  }
  previewBtn.addEventListener('click', () => restartPreview(true));
  const onVisibility = (): void => restartPreview(false);
  doc.addEventListener('visibilitychange', onVisibility);
  motionQuery?.addEventListener?.('change', onVisibility);

  /** Every row a cut may fall under: the hero, each line of options, each group's end. */
  const rows = (): Element[] => [hero, ...body.querySelectorAll('.sv-coat__group:not([hidden]), .sv-coat__opt')];
  function fitPanel(): { refit(): void; stop(): void } {
    const inner = fitScroller(panel, body, FULL_BODY_PX, FLOOR_BODY_PX, rows);
    const refit = (): void => {
      panel.classList.remove('is-short');
      lowerIntoCafe();
      inner.refit();
      // Little headroom: a smaller preview leaves the options more of it.
      if (body.clientHeight < SHORT_BODY_PX) {
        panel.classList.add('is-short');
        inner.refit();
      }
      showMore();
    };
    const win = doc.defaultView;
    win?.addEventListener('resize', refit);
    return {
      refit,
      stop() {
        inner.stop();
        win?.removeEventListener('resize', refit);
      },
    };
  }
  /**
   * Above a short café window the headroom may not hold the preview and a row
   * of options; the panel then comes down over the navigation and the top of
   * the café (at most 45 % of it), as the shop drawer does.
   */
  function lowerIntoCafe(): void {
    const win = doc.defaultView;
    wrap.style.removeProperty('bottom');
    wrap.style.removeProperty('max-height');
    if (!win || win.getComputedStyle(wrap).position !== 'absolute') return;
    const limit = parseFloat(win.getComputedStyle(wrap).maxHeight);
    const room = Math.floor(Math.min(Number.isFinite(limit) ? limit : Infinity, wrap.getBoundingClientRect().bottom - 4));
    const overlap = Math.max(0, Math.min(MIN_PANEL_PX - room, Math.floor(o.host.getBoundingClientRect().height * 0.45)));
    if (overlap === 0) return;
    wrap.style.bottom = `calc(100% + 4px + var(--sv-nav-h, 0px) / var(--sv-text-scale, 1) - ${overlap}px)`;
    wrap.style.maxHeight = `${room + overlap}px`;
  }
  const showMore = (): void => {
    more.classList.toggle('is-spent', body.scrollHeight - body.scrollTop - body.clientHeight <= 2);
  };
  body.addEventListener('scroll', showMore, { passive: true });
  // One press brings the first row cut at the lower edge (with its group's title) to the top.
  more.addEventListener('click', () => {
    const origin = body.getBoundingClientRect().top - body.scrollTop;
    const edge = body.scrollTop + body.clientHeight;
    const next = [hero, ...body.querySelectorAll<HTMLElement>('.sv-coat__opt')].find(
      (row) => row.getBoundingClientRect().bottom - origin > edge + 1,
    );
    if (!next) return;
    const group = next.closest('.sv-coat__group');
    const first = group?.querySelector('.sv-coat__opt') === next ? group! : next;
    const top = [first, next].map((row) => row.getBoundingClientRect().top - origin).find((t) => t > body.scrollTop + 1);
    body.scrollTo({ top: top ?? edge, behavior: prefersReducedMotion(win) ? 'auto' : 'smooth' });
  });

  renderGroups();
  renderTexts();
  o.host.appendChild(wrap);
  const fit = fitPanel();
  fit.refit();
  restartPreview(false);
  if (o.mode === 'create') focusUnlessTouch(input);
  if (doc.activeElement !== input) focusQuietly(panel);

  return {
    el: wrap,
    destroy() {
      if (gone) return;
      gone = true;
      if (frameTimer) clearTimeout(frameTimer);
      if (poseTimer) clearInterval(poseTimer);
      doc.removeEventListener('visibilitychange', onVisibility);
      motionQuery?.removeEventListener?.('change', onVisibility);
      fit.stop();
      wrap.remove();
    },
  };
}
