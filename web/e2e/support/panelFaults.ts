// Page script for the browser pages' reach checks: what keeps a player from
// an open panel's controls, and from the navigation bar beside it.

/**
 * What is wrong with the open panel (or control): parts outside the window,
 * and controls another element covers. Each control is scrolled into view to
 * be checked; every box that scrolled is put back afterwards, so the panel is
 * left as the player had it.
 */
export function panelFaults(wrapSelector: string): string[] {
  const faults: string[] = [];
  const wrap = document.querySelector<HTMLElement>(wrapSelector);
  if (!wrap) return [`${wrapSelector} is not open`];
  const inside = (r: DOMRect) => r.left >= -0.5 && r.top >= -0.5 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
  const describe = (e: Element) =>
    `${e.tagName.toLowerCase()}.${[...e.classList].join('.')} "${(e.getAttribute('aria-label') ?? e.textContent ?? '').trim().slice(0, 24)}"`;
  const panelBox = wrap.getBoundingClientRect();
  if (!inside(panelBox)) faults.push(`panel at ${JSON.stringify(panelBox.toJSON())}`);
  const CONTROLS = 'button, input, select, textarea, [role="tab"], a[href]';
  // A control on its own (a status pill) is checked as the panel and as its control.
  const controls = [...(wrap.matches(CONTROLS) ? [wrap] : []), ...wrap.querySelectorAll<HTMLElement>(CONTROLS)];
  const scrolled = new Map<Element, [number, number]>();
  for (const control of controls) {
    if (!control.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
    for (let a = control.parentElement; a; a = a.parentElement)
      if (!scrolled.has(a)) scrolled.set(a, [a.scrollLeft, a.scrollTop]);
    control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    let r = control.getBoundingClientRect();
    // A row that snaps its cards to its start shows a card whole only there.
    if (!inside(r)) {
      control.scrollIntoView({ block: 'start', inline: 'start' });
      r = control.getBoundingClientRect();
    }
    if (r.width === 0 || r.height === 0) continue;
    if (!inside(r)) {
      faults.push(`${describe(control)} outside the window at ${Math.round(r.left)},${Math.round(r.top)}`);
      continue;
    }
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit || !(control === hit || control.contains(hit) || hit.contains(control)))
      faults.push(`${describe(control)} covered by ${hit ? describe(hit) : 'nothing'}`);
  }
  for (const [box, [left, top]] of scrolled) {
    box.scrollLeft = left;
    box.scrollTop = top;
  }
  return faults;
}

/**
 * A row of tabs as it stands: its selected tab whole and clear of the fade
 * the row draws at a side that hides more (24 of the row's own pixels), and
 * the row at its start while its first tab is the selected one. A row folded
 * away has nothing to show.
 */
export function tabRowFaults(rowSelector: string): string[] {
  const row = document.querySelector<HTMLElement>(rowSelector);
  if (!row) return [`${rowSelector} is not there`];
  if (row.offsetParent === null) return [];
  const tabs = [...row.children] as HTMLElement[];
  const selected = tabs.find((t) => t.getAttribute('aria-selected') === 'true');
  if (!selected) return [`no tab of ${rowSelector} is selected`];
  const faults: string[] = [];
  const name = `"${(selected.textContent ?? '').trim()}"`;
  if (selected === tabs[0] && row.scrollLeft > 0.5)
    faults.push(`${name}, the first tab, is selected with the row scrolled ${row.scrollLeft.toFixed(1)} px`);
  const fade = (side: string) => (row.dataset.more === side || row.dataset.more === 'both' ? 24 : 0);
  const start = selected.offsetLeft - tabs[0]!.offsetLeft - row.scrollLeft;
  const end = start + selected.offsetWidth;
  const [clearFrom, clearTo] = [fade('start'), row.clientWidth - fade('end')];
  if (start < clearFrom - 1 || end > clearTo + 1)
    faults.push(`${name} spans ${start.toFixed(1)}–${end.toFixed(1)} of the row, clear from ${clearFrom} to ${clearTo}`);
  return faults;
}

/**
 * Navigation buttons (or the controls `selector` names) that are hidden, not
 * wholly inside the window, or that another element covers at their centre
 * (the part of a scrolling panel scrolled out of sight included). Larger text zooms the bar, and
 * some engines answer getBoundingClientRect inside CSS zoom divided by it: a
 * probe tells, and each box is scaled back.
 */
export function navFaults(selector: string | void = '.sv-nav button'): string[] {
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;left:0;top:0;zoom:2;visibility:hidden';
  probe.innerHTML = '<div style="width:10px;height:10px"></div>';
  document.body.append(probe);
  const divides = (probe.firstElementChild as HTMLElement).getBoundingClientRect().width < 15;
  probe.remove();
  const faults: string[] = [];
  const buttons = [...document.querySelectorAll<HTMLElement>(selector || '.sv-nav button')];
  if (buttons.length === 0) return [selector === '.sv-nav button' ? 'no navigation bar' : `nothing matches ${selector}`];
  for (const b of buttons) {
    let zoom = 1;
    for (let a: HTMLElement | null = b; a && divides; a = a.parentElement)
      zoom *= Number.parseFloat(getComputedStyle(a).zoom) || 1;
    const raw = b.getBoundingClientRect();
    const r = { left: raw.left * zoom, top: raw.top * zoom, width: raw.width * zoom, height: raw.height * zoom };
    const label = (b.getAttribute('aria-label') ?? b.textContent ?? '').trim();
    if (r.width === 0 || r.top + r.height > innerHeight || r.top < 0) {
      faults.push(`${label} off screen`);
      continue;
    }
    if (r.left < -0.5 || r.left + r.width > innerWidth + 0.5) {
      faults.push(`${label} from ${Math.round(r.left)} to ${Math.round(r.left + r.width)} across a window ${innerWidth} wide`);
      continue;
    }
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const what = hit ? `${hit.tagName.toLowerCase()}${hit.id ? `#${hit.id}` : ''}.${[...hit.classList].join('.')}` : 'nothing';
    if (!hit || !(hit === b || b.contains(hit))) faults.push(`${label} covered by ${what}`);
  }
  return faults;
}

/**
 * Words and pixel numbers a player cannot read whole in the open panel: an
 * element whose text runs past a box that hides it (a cut line, an ellipsis,
 * a line clamp), text that an ancestor's clipping cuts off, and a pixel-font
 * number whose ink reaches the edge of the chip drawn behind it or past it.
 * Scroll containers are left out: what runs past them is one scroll away.
 */
export function textFaults(wrapSelector: string): string[] {
  const faults: string[] = [];
  const wrap = document.querySelector<HTMLElement>(wrapSelector);
  if (!wrap) return [`${wrapSelector} is not open`];
  const SLACK = 1;
  const name = (e: Element) => `${e.tagName.toLowerCase()}.${[...e.classList].join('.')}`;
  const words = (e: Element) => (e.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 40);
  const hides = (v: string) => v === 'hidden' || v === 'clip';
  const scrolls = (v: string) => v === 'auto' || v === 'scroll';
  const seen = (e: Element) => e.checkVisibility({ visibilityProperty: true, opacityProperty: true });
  // Text kept for screen readers only sits in a one-pixel box on purpose.
  const forReaders = (r: DOMRect) => r.width <= 2 || r.height <= 2;
  const ownText = (e: Element) => [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && /\S/.test(n.textContent ?? ''));

  /** The boxes that clip `e` up to its nearest scroll container or the panel. */
  const clips = (e: Element): Element[] => {
    const out: Element[] = [];
    for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (scrolls(s.overflowX) || scrolls(s.overflowY)) break;
      if (hides(s.overflowX) || hides(s.overflowY)) out.push(a);
      if (a === wrap) break;
    }
    return out;
  };
  const outside = (r: DOMRect, box: DOMRect) =>
    r.left < box.left - SLACK || r.right > box.right + SLACK || r.top < box.top - SLACK || r.bottom > box.bottom + SLACK;

  for (const e of wrap.querySelectorAll<HTMLElement>('*')) {
    if (e.closest('.sv-pxt__text, svg, canvas, select, option, script, style') || !seen(e)) continue;
    const box = e.getBoundingClientRect();
    if (forReaders(box)) continue;
    const s = getComputedStyle(e);
    if (ownText(e) && !scrolls(s.overflowX) && !scrolls(s.overflowY)) {
      const cutX = hides(s.overflowX) && e.scrollWidth > e.clientWidth + SLACK;
      const cutY = hides(s.overflowY) && e.scrollHeight > e.clientHeight + SLACK;
      if (cutX || cutY) {
        const how = s.webkitLineClamp !== 'none' && cutY ? 'line clamp' : s.textOverflow === 'ellipsis' ? 'ellipsis' : 'cut';
        faults.push(`${name(e)} "${words(e)}" ${how}: ${e.scrollWidth}×${e.scrollHeight} in ${e.clientWidth}×${e.clientHeight}`);
        continue;
      }
      const range = document.createRange();
      range.selectNodeContents(e);
      const lines = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
      for (const clip of clips(e)) {
        const cb = clip.getBoundingClientRect();
        if (lines.some((r) => outside(r, cb))) {
          faults.push(`${name(e)} "${words(e)}" cut by ${name(clip)}`);
          break;
        }
      }
    }
  }

  // A field cannot wrap its placeholder: shown empty, the whole placeholder must fit its text box.
  for (const field of wrap.querySelectorAll<HTMLInputElement>('input[placeholder]')) {
    if (field.value !== '' || !seen(field) || forReaders(field.getBoundingClientRect())) continue;
    const s = getComputedStyle(field);
    const probe = document.createElement('span');
    probe.textContent = field.placeholder;
    probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font:${s.font};letter-spacing:${s.letterSpacing}`;
    field.after(probe);
    const need = probe.getBoundingClientRect().width;
    probe.remove();
    const px = (v: string) => Number.parseFloat(v) || 0;
    const zoomed = field.getBoundingClientRect().width / Math.max(1, field.offsetWidth);
    const room = (field.clientWidth - px(s.paddingLeft) - px(s.paddingRight)) * zoomed;
    if (need > room + SLACK)
      faults.push(`${name(field)} placeholder "${field.placeholder}" cut: ${need.toFixed(1)} px in ${room.toFixed(1)}`);
  }

  // A pixel number's ink needs a row of its chip above and below it, or its
  // cream digits melt into the cream card around the chip.
  for (const art of wrap.querySelectorAll<SVGSVGElement>('.sv-pxt__art')) {
    if (!seen(art)) continue;
    const r = art.getBoundingClientRect();
    const holder = art.closest<HTMLElement>('.sv-pxt')!;
    // The chip is the nearest box with a fill of its own, short of a scroller or the panel.
    let chip: Element | null = holder;
    for (; chip && chip !== wrap; chip = chip.parentElement) {
      const s = getComputedStyle(chip);
      if (s.backgroundColor !== 'rgba(0, 0, 0, 0)' || scrolls(s.overflowX) || scrolls(s.overflowY)) break;
    }
    const text = holder.textContent ?? '';
    const chipStyle = chip && chip !== wrap ? getComputedStyle(chip) : null;
    if (
      chip &&
      chipStyle &&
      chipStyle.backgroundColor !== 'rgba(0, 0, 0, 0)' &&
      !scrolls(chipStyle.overflowX) &&
      !scrolls(chipStyle.overflowY)
    ) {
      // The chip's fill and the fitted art are painted on whole device
      // pixels: compare the rows the screen shows, not the layout's fractions
      // (the art is sized a hair over so it never drops its last column).
      const dpr = window.devicePixelRatio || 1;
      const onGrid = (v: number) => Math.round(v * dpr) / dpr;
      const painted = (b: DOMRect) => ({
        top: onGrid(b.top),
        bottom: onGrid(b.bottom),
        left: onGrid(b.left),
        right: onGrid(b.right),
      });
      const ink = painted(r);
      const cb = painted(chip.getBoundingClientRect());
      const unit = (ink.bottom - ink.top) / 7;
      if (ink.top < cb.top + unit - 0.01 || ink.bottom > cb.bottom - unit + 0.01 || ink.left < cb.left || ink.right > cb.right)
        faults.push(
          `pixel text "${text}" ${[ink.top, ink.bottom].map((v) => v.toFixed(1)).join('–')} on ${name(chip)} ${[cb.top, cb.bottom]
            .map((v) => v.toFixed(1))
            .join('–')}`,
        );
    }
    for (const clip of clips(art)) {
      if (outside(r, clip.getBoundingClientRect())) {
        faults.push(`pixel text "${text}" cut by ${name(clip)}`);
        break;
      }
    }
  }
  return faults;
}

/**
 * Buttons and titles under `rootSelector` that break a word of their label: a
 * word set on more than one line (a compound broken at its own hyphen too), a
 * word running past the button's edge, or text allowed to hyphenate
 * (`hyphens: auto` breaks a word the moment the button narrows). Words are the language's
 * own (a Japanese label has no spaces). Text kept for screen readers and
 * pixel-font text (drawn as art beside it) are left out.
 */
export function brokenWords(rootSelector: string): string[] {
  const root = document.querySelector(rootSelector);
  if (!root) return [`${rootSelector} is not there`];
  const faults = new Set<string>();
  const segmenter = new Intl.Segmenter(document.documentElement.lang || 'en', { granularity: 'word' });
  // A compound joined by its own hyphen ("ci-dessous", "Garde-robe") is one
  // word to a reader: broken at the hyphen, it is broken all the same.
  const wholeWords = (text: string) => {
    const out: { index: number; segment: string }[] = [];
    let joined = false;
    for (const s of segmenter.segment(text)) {
      const last = out.at(-1);
      if (s.isWordLike && joined && last) last.segment = text.slice(last.index, s.index + s.segment.length);
      else if (s.isWordLike) out.push({ index: s.index, segment: s.segment });
      joined = !!last && /^[-\u2010\u2011]$/.test(s.segment) && last.index + last.segment.length === s.index;
      if (s.isWordLike) joined = false;
    }
    return out;
  };
  const range = document.createRange();
  const label = (b: Element) => (b.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 40);
  const buttons = root.querySelectorAll<HTMLElement>('button, [role="button"], [role="tab"], [role="radio"], h1, h2, h3');
  for (const button of buttons) {
    if (!button.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
    const texts = document.createTreeWalker(button, NodeFilter.SHOW_TEXT);
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      const holder = node.parentElement!;
      if (!/\S/.test(node.textContent ?? '') || holder.closest('.sv-pxt__text, svg')) continue;
      if (!holder.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
      const box = holder.getBoundingClientRect();
      if (box.width <= 2 || box.height <= 2) continue;
      if (getComputedStyle(holder).hyphens === 'auto') faults.add(`"${label(button)}" may hyphenate`);
      const edge = button.getBoundingClientRect();
      for (const w of wholeWords(node.textContent ?? '')) {
        range.setStart(node, w.index);
        range.setEnd(node, w.index + w.segment.length);
        const lines = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
        // Line boxes of a tight line height overlap a little: a new line starts half a line lower.
        if (lines.some((r) => r.top > lines[0]!.top + lines[0]!.height / 2))
          faults.add(`"${label(button)}" breaks "${w.segment}" over ${lines.length} lines`);
        // Kept whole, a word must still fit: the button grows round it.
        if (lines.some((r) => r.left < edge.left - 1 || r.right > edge.right + 1))
          faults.add(`"${label(button)}" lets "${w.segment}" run past its edge`);
      }
    }
  }
  return [...faults];
}

/**
 * List separators (" · ") under `rootSelector` left at a line's end or alone
 * on a line: each separator must share its line with what comes after it, a
 * word or a pixel-font number (drawn as art, its text kept for screen readers
 * only). A dot inside a word (Korean "초록·빨강", green and red) is no
 * separator: it may end a line.
 */
export function danglingSeparators(rootSelector: string): string[] {
  const root = document.querySelector(rootSelector);
  if (!root) return [`${rootSelector} is not there`];
  const faults: string[] = [];
  const range = document.createRange();
  const seen = (e: Element) => e.checkVisibility({ visibilityProperty: true, opacityProperty: true });
  const { FILTER_ACCEPT, FILTER_REJECT, FILTER_SKIP } = NodeFilter;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, {
    acceptNode: (n) => {
      if (n instanceof Text)
        return /\S/.test(n.data) &&
          !n.parentElement!.closest('.sv-pxt__text, svg, select, option, script, style') &&
          seen(n.parentElement!)
          ? FILTER_ACCEPT
          : FILTER_REJECT;
      if (!(n instanceof Element) || !n.matches('.sv-pxt__art')) return FILTER_SKIP;
      return seen(n) ? FILTER_ACCEPT : FILTER_REJECT;
    },
  });
  /** Text and pixel numbers in reading order. */
  const items: (Text | Element)[] = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) items.push(n as Text | Element);
  const charBox = (node: Text, i: number) => {
    range.setStart(node, i);
    range.setEnd(node, i + 1);
    return [...range.getClientRects()].find((r) => r.width > 0 && r.height > 0);
  };
  /** The box of the first thing shown after `i` in `items[k]`: a visible character or a pixel number. */
  const nextBox = (k: number, i: number) => {
    for (let j = k; j < items.length; j++) {
      const item = items[j]!;
      if (!(item instanceof Text)) return item.getBoundingClientRect();
      for (let c = j === k ? i + 1 : 0; c < item.data.length; c++) if (/\S/.test(item.data[c]!)) return charBox(item, c);
    }
    return undefined;
  };
  items.forEach((node, k) => {
    if (!(node instanceof Text)) return;
    for (let i = node.data.indexOf('·'); i >= 0; i = node.data.indexOf('·', i + 1)) {
      if (i > 0 && /\S/.test(node.data[i - 1]!)) continue;
      const dot = charBox(node, i);
      const next = nextBox(k, i);
      if (dot && next && next.top > dot.top + dot.height / 2) {
        const line = (node.parentElement!.closest('div, p, li, section') ?? node.parentElement!).textContent ?? '';
        faults.push(`"${line.replace(/\s+/g, ' ').trim().slice(0, 60)}" leaves a "·" at a line's end`);
      }
    }
  });
  return faults;
}

/** The buttons under `wrapSelector` that the music button, where it shows, lies over in part. */
export function underMusic(wrapSelector: string): string[] {
  const music = document.querySelector('.sv-music');
  if (!music?.checkVisibility({ visibilityProperty: true })) return [];
  const m = music.getBoundingClientRect();
  return [...document.querySelectorAll(`${wrapSelector} button`)]
    .filter((b) => b.checkVisibility({ visibilityProperty: true }))
    .filter((b) => {
      const r = b.getBoundingClientRect();
      return r.width > 0 && r.left < m.right && m.left < r.right && r.top < m.bottom && m.top < r.bottom;
    })
    .map((b) => `"${(b.textContent ?? '').trim()}" under the music button`);
}

/**
 * Status pills (the elements `selector` matches) that are not wholly inside
 * the window, or whose words run onto a second line: a pill is one line.
 */
export function pillFaults(selector: string): string[] {
  const pills = [...document.querySelectorAll<HTMLElement>(selector)].filter((p) =>
    p.checkVisibility({ visibilityProperty: true, opacityProperty: true }),
  );
  if (pills.length === 0) return [`no ${selector} shows`];
  const faults: string[] = [];
  const range = document.createRange();
  for (const pill of pills) {
    const r = pill.getBoundingClientRect();
    const words = (pill.textContent ?? '').replace(/\s+/g, ' ').trim();
    if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5)
      faults.push(`"${words}" at ${Math.round(r.left)},${Math.round(r.top)}…${Math.round(r.right)},${Math.round(r.bottom)}`);
    // Its text pieces sit side by side, each a little higher or lower: one wholly below another is a second line.
    const lines: DOMRect[] = [];
    const texts = document.createTreeWalker(pill, NodeFilter.SHOW_TEXT);
    for (let n = texts.nextNode(); n; n = texts.nextNode()) {
      range.selectNodeContents(n);
      lines.push(...[...range.getClientRects()].filter((l) => l.width > 0 && l.height > 0));
    }
    if (lines.some((a) => lines.some((b) => b.top >= a.bottom - 1))) faults.push(`"${words}" runs onto a second line`);
  }
  return faults;
}

/** Cards of the open shop whose centre, or whose action word, is not the card's own pick button. */
export function storedCardFaults(): string[] {
  const faults: string[] = [];
  for (const card of document.querySelectorAll<HTMLElement>('.sv-build-wrap .sv-store__card')) {
    card.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const pick = card.querySelector('.sv-store__pick')!;
    const name = card.querySelector('.sv-store__name')?.textContent ?? '?';
    const found = (r: DOMRect) => document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const centre = found(card.getBoundingClientRect());
    if (!centre || !(centre === pick || pick.contains(centre)))
      faults.push(`${name}: centre is ${centre ? `${centre.tagName.toLowerCase()}.${centre.className}` : 'nothing'}`);
    const act = found(card.querySelector('.sv-store__act')!.getBoundingClientRect());
    if (!act || !(act === pick || pick.contains(act))) faults.push(`${name}: its action word is covered`);
  }
  return faults;
}
