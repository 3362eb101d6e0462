// The coat designer: pattern, colour, white markings and eyes for one of the
// player's own cats, a name, and an animated preview of the recoloured sheet.
// Every choice is merged into the coat and normalised, so the four groups
// only ever offer what the current pattern and colour allow.
import { translate } from '../core/i18n';
import { catNameMaxCodePoints, describeCoat, normalizeCoat, sanitizeCatName, type Coat } from '../game/content';
import { focusUnlessTouch } from './modalStack';
import { codexFrame } from './codexFrame';
import { ensureStyle, focusQuietly, make, makeButton, setText } from './dom';
import { fitCoatPanel, wireCoatMore } from './coatDesigner/fit';
import { buildGroups, renderGroups, type Group, type GroupKit } from './coatDesigner/groups';
import { createCoatPreview } from './coatDesigner/preview';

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

/** The hero: the preview button and the name with its hint and the coat's description. */
function buildHero(doc: Document, uid: string, name: string) {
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
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.setAttribute('enterkeyhint', 'done');
  input.value = name;
  const hint = make(doc, 'div', 'sv-coat__hint', translate('coatDesigner.nameHint', { n: catNameMaxCodePoints }));
  hint.id = `${uid}-hint`;
  input.setAttribute('aria-describedby', hint.id);
  const desc = make(doc, 'div', 'sv-coat__desc');
  desc.setAttribute('aria-live', 'polite');
  who.append(label, input, hint, desc);
  hero.append(previewBtn, who);
  return { hero, previewBtn, preview, input, hint, desc };
}

function buildView(doc: Document, o: CoatDesignerOptions, uid: string) {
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
  const hero = buildHero(doc, uid, o.name);
  body.appendChild(hero.hero);
  const groups = buildGroups(doc, body);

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
  return { wrap, panel, body, more, groups, save, ...hero };
}

type CoatView = ReturnType<typeof buildView>;

/** The name field: its error after a refused save, cleared as soon as the name is good. */
function wireName(view: CoatView, cleanName: () => string | undefined, refit: () => void, renderTexts: () => void) {
  const { input, hint } = view;
  function showNameError(): void {
    input.setAttribute('aria-invalid', 'true');
    hint.classList.add('is-error');
    setText(hint, translate('coatDesigner.nameError'));
    refit();
    focusQuietly(input);
  }
  function clearNameError(): void {
    if (input.getAttribute('aria-invalid') !== 'true') return;
    input.removeAttribute('aria-invalid');
    hint.classList.remove('is-error');
    setText(hint, translate('coatDesigner.nameHint', { n: catNameMaxCodePoints }));
  }
  // A name holds 16 characters as the player sees them; the field's own limit
  // would count UTF-16 units. A word still being composed is cut once it is done.
  const keepLength = () => {
    const chars = [...input.value];
    if (chars.length > catNameMaxCodePoints) input.value = chars.slice(0, catNameMaxCodePoints).join('');
  };
  input.addEventListener('compositionend', keepLength);
  input.addEventListener('input', (e) => {
    if (!(e as InputEvent).isComposing) keepLength();
    renderTexts();
    if (cleanName()) clearNameError();
  });
  return { showNameError };
}

export function createCoatDesigner(o: CoatDesignerOptions): { el: HTMLElement; destroy(): void } {
  const doc = o.host.ownerDocument;
  ensureStyle(doc, 'sv-coat-style', COAT_CSS);
  const uid = `sv-coat-${++dialogCount}`;
  let coat = normalizeCoat(o.design);
  let look = o.look(coat);
  const view = buildView(doc, o, uid);
  const { wrap, panel, body, more, hero, input, desc, save, groups } = view;
  const kit: GroupKit = { doc, uid, o, choose };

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
    renderGroups(kit, groups, coat);
    renderTexts();
    fit.refit();
    focusQuietly(groups[group].opts.querySelector<HTMLInputElement>('input:checked'));
    preview.restart(false);
  }

  const { showNameError } = wireName(view, cleanName, () => fit.refit(), renderTexts);
  function trySave(): void {
    const name = cleanName();
    if (!name) return showNameError();
    o.onSave(coat, name);
  }
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    trySave();
  });
  save.addEventListener('click', trySave);

  const preview = createCoatPreview(view.previewBtn, view.preview, () => look);
  const fitParts = { host: o.host, wrap, panel, body, hero, more };
  wireCoatMore(fitParts);

  renderGroups(kit, groups, coat);
  renderTexts();
  o.host.appendChild(wrap);
  const fit = fitCoatPanel(fitParts);
  fit.refit();
  preview.restart(false);
  if (o.mode === 'create') focusUnlessTouch(input);
  if (doc.activeElement !== input) focusQuietly(panel);

  let gone = false;
  return {
    el: wrap,
    destroy() {
      if (gone) return;
      gone = true;
      preview.destroy();
      fit.stop();
      wrap.remove();
    },
  };
}
