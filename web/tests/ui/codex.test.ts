// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { contentCatalog, type CatDef } from '../../src/game/content';
import { newSave } from '../../src/game/save';
import { createCodex, type CodexOptions } from '../../src/ui/codex';
import { focusTimeText, listText, unknownHint } from '../../src/ui/codex/texts';

const cat = (id: string) => contentCatalog.cats.find((c) => c.id === id)!;

function open(o: Partial<CodexOptions> = {}) {
  const save = newSave(Date.UTC(2026, 2, 2));
  for (const c of contentCatalog.cats) save.cats[c.id] = { status: 'unknown', visits: 0, bond: 0, outfit: {}, name: c.name };
  save.cats.mochi = { status: 'resident', visits: 4, bond: 12, outfit: {}, name: 'Mochi' };
  const host = document.getElementById('host')!;
  let featured: string[] = [];
  const close = createCodex({
    host,
    save: () => save,
    content: contentCatalog,
    portrait: () => '',
    picks: {
      featured: () => featured,
      away: () => [],
      present: () => ['mochi'],
      cap: () => 3,
      invite: (id) => (featured = [...featured, id]),
      uninvite: (id) => (featured = featured.filter((f) => f !== id)),
      auto: () => (featured = []),
    },
    onClose: () => {},
    ...o,
  });
  const q = (sel: string) => host.querySelector<HTMLElement>(sel);
  return { save, host, close, q, filter: (f: string) => q(`.sv-codex__filter[data-filter="${f}"]`)!.click() };
}

describe('cats codex', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });

  it('writes hints: lists, focus time in minutes or hours, founders keep their own hint', () => {
    expect([listText(['a']), listText(['a', 'b', 'c'])]).toEqual(['a', 'a, b and c']);
    expect([focusTimeText(0), focusTimeText(45), focusTimeText(90), focusTimeText(120)]).toEqual(['', '45 min', '1.5 h', '2 h']);
    expect(unknownHint(cat('latte'))).toBe('likes coffee, music and high perches ·\u00a0after 30 min of focus');
    expect(unknownHint(cat('benji'))).toBe('Can’t resist a feather wand ·\u00a0after 4 h of focus');
    const plain: CatDef = { ...cat('mochi'), lures: [], minFocusMinutes: 0 };
    expect(unknownHint(plain)).toBe('Already lives here.');
  });

  it('counts and lists no unmet seasonal guest; a met one carries its season ribbon', () => {
    const c = open();
    expect(c.q('.sv-codex__count')?.textContent).toBe('1/12');
    expect(c.q('[data-cat="juniper"]')).toBeNull();
    c.close();
    document.body.innerHTML = '<div id="host"></div>';
    const d = open();
    d.save.cats.juniper!.status = 'seen';
    d.filter('seen');
    expect(d.q('.sv-codex__count')?.textContent).toBe('2/13');
    expect(d.q('[data-cat="juniper"] .sv-codex__ribbon')?.textContent).toBe('Winter guest');
  });

  it('picks: invite shows "Waiting for a spot ✓", Auto clears it; an errand disables the toggle', () => {
    const c = open({ errandOf: (id) => (id === 'mochi' ? 'At the fish market · back soon' : null) });
    const mochi = c.q('[data-cat="mochi"] [data-action="invite"]') as HTMLButtonElement;
    expect(mochi.textContent).toBe('Out on an errand');
    expect(mochi.disabled).toBe(true);
    expect(c.q('[data-cat="mochi"] .sv-codex__errand')?.textContent).toBe('At the fish market · back soon');
    c.save.cats.smoke!.status = 'seen';
    c.filter('seen');
    c.q('[data-cat="smoke"] [data-action="invite"]')!.click();
    expect(c.q('[data-cat="smoke"] [data-action="invite"]')?.textContent).toBe('Waiting for a spot ✓');
    expect(c.q('.sv-codex__mode')?.textContent).toBe('Your picks');
    expect(c.q('.sv-codex__note')?.hidden).toBe(false);
    c.q('.sv-codex__auto')!.click();
    expect(c.q('.sv-codex__mode')?.textContent).toBe('Automatic');
    expect((c.q('.sv-codex__auto') as HTMLButtonElement).disabled).toBe(true);
  });

  it('own cats come first on "all" and "Home"; the add card goes once three exist; empty filters say so', () => {
    const own = [{ id: 'own-1', name: 'Biscotti', coat: 'ginger tabby' }];
    let canAdd = true;
    const c = open({ own: { list: () => own, canAdd: () => canAdd, add: () => {}, edit: () => {} } });
    const first = () => c.host.querySelector('.sv-codex__grid > li');
    expect(first()?.classList.contains('is-own')).toBe(true);
    expect(c.q('.sv-codex__add')).not.toBeNull();
    expect(c.q('[data-cat="own-1"] .sv-codex__text')?.textContent).toBe('Lives here. Your ginger tabby, made by you.');
    canAdd = false;
    c.filter('resident');
    expect(first()?.classList.contains('is-own')).toBe(true);
    c.filter('all');
    expect(c.q('.sv-codex__add')).toBeNull();
    for (const id of Object.keys(c.save.cats)) c.save.cats[id]!.status = 'seen';
    c.filter('unknown');
    expect(c.q('.sv-codex__empty')?.textContent).toBe('You’ve met every cat.');
  });
});
