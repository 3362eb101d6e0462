// The coat designer's four option groups (pattern, colour, white markings,
// eyes) as radio rows, redrawn from the current coat after every choice.
import { PHRASE_SEPARATOR, translate } from '../../core/i18n';
import {
  coatColourName,
  coatColoursByPattern,
  coatEyeName,
  coatPatternName,
  coatPatterns,
  coatPatternShortName,
  coatSwatch,
  coatWhiteName,
  eyeColours,
  eyePaletteColours,
  normalizeCoat,
  whiteOptions,
  type Coat,
} from '../../game/content';
import type { CoatDesignerOptions } from '../coatDesigner';
import { make, setText } from '../dom';

export type Group = 'pattern' | 'colour' | 'white' | 'eyes';
type GroupBox = { set: HTMLFieldSetElement; value: HTMLElement; opts: HTMLElement };
export type GroupBoxes = Record<Group, GroupBox>;

function makeGroup(doc: Document, body: HTMLElement, group: Group, key: string): GroupBox {
  const set = make(doc, 'fieldset', `sv-coat__group sv-coat__group--${group}`);
  const legend = make(doc, 'legend', 'sv-coat__legend', `${translate(key)}${PHRASE_SEPARATOR}`);
  const value = make(doc, 'span', 'sv-coat__value');
  legend.appendChild(value);
  const opts = make(doc, 'div', `sv-coat__opts sv-coat__opts--${group}`);
  set.append(legend, opts);
  body.appendChild(set);
  return { set, value, opts };
}

export function buildGroups(doc: Document, body: HTMLElement): GroupBoxes {
  return {
    pattern: makeGroup(doc, body, 'pattern', 'coatDesigner.pattern'),
    colour: makeGroup(doc, body, 'colour', 'coatDesigner.colour'),
    white: makeGroup(doc, body, 'white', 'coatDesigner.white'),
    eyes: makeGroup(doc, body, 'eyes', 'coatDesigner.eyes'),
  };
}

/** What drawing the options needs besides the coat. */
export interface GroupKit {
  doc: Document;
  /** Names the radio groups apart from another designer's. */
  uid: string;
  o: Pick<CoatDesignerOptions, 'look' | 'css'>;
  choose(group: Group, value: string): void;
}

function option(
  k: GroupKit,
  group: Group,
  value: string,
  checked: boolean,
  aria: string,
  visual: HTMLElement,
  cls: string,
): HTMLLabelElement {
  const wrapEl = make(k.doc, 'label', `sv-coat__opt ${cls}`);
  const radio = make(k.doc, 'input');
  radio.type = 'radio';
  radio.name = `${k.uid}-${group}`;
  radio.value = value;
  radio.checked = checked;
  radio.setAttribute('aria-label', aria);
  radio.addEventListener('change', () => k.choose(group, value));
  wrapEl.append(radio, visual);
  return wrapEl;
}

function patternThumb(k: GroupKit, coat: Coat, pattern: Coat['pattern']): HTMLElement {
  const { doc } = k;
  const box = make(doc, 'span', 'sv-coat__thumb');
  const canvas = make(doc, 'canvas');
  canvas.width = 24;
  canvas.height = 24;
  const l = k.o.look(normalizeCoat({ ...coat, pattern }));
  const f = l?.frame('sit', 0);
  const ctx = f ? canvas.getContext('2d') : null;
  if (l && f && ctx) {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(l.canvas, f.x + 4, f.y + 7, 24, 24, 0, 0, 24, 24);
  }
  box.append(canvas, make(doc, 'span', 'sv-coat__optText', coatPatternShortName(pattern)));
  return box;
}

function chip(k: GroupKit, names: string[]): HTMLElement {
  const el = make(k.doc, 'span', 'sv-coat__chip');
  const [a, b] = names.map((n) => k.o.css(n));
  el.style.background = b ? `linear-gradient(135deg, ${a} 0 50%, ${b} 50% 100%)` : (a ?? '');
  return el;
}

export function renderGroups(k: GroupKit, g: GroupBoxes, coat: Coat): void {
  const { doc } = k;
  g.pattern.opts.replaceChildren(
    ...coatPatterns.map((p) =>
      Object.assign(
        option(k, 'pattern', p, coat.pattern === p, coatPatternName(p), patternThumb(k, coat, p), 'sv-coat__opt--pattern'),
        { title: coatPatternName(p) },
      ),
    ),
  );
  setText(g.pattern.value, coatPatternName(coat.pattern));
  g.colour.opts.replaceChildren(
    ...coatColoursByPattern[coat.pattern].map((c) => {
      const name = coatColourName(coat.pattern, c);
      const opt = option(k, 'colour', c, coat.color === c, name, chip(k, coatSwatch(coat.pattern, c)), 'sv-coat__opt--colour');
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
        k,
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
      dot.style.background = k.o.css(eyePaletteColours[e]);
      return option(
        k,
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
