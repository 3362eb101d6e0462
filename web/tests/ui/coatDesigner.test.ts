// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { defaultCoat, type Coat } from '../../src/game/content';
import { createCoatDesigner } from '../../src/ui/coatDesigner';

function open(mode: 'create' | 'edit' = 'create', design: Coat = { ...defaultCoat }) {
  const saved: [Coat, string][] = [];
  const host = document.getElementById('host')!;
  const d = createCoatDesigner({
    host,
    mode,
    design,
    name: '',
    look: () => null,
    css: () => '#000000',
    onSave: (c, n) => saved.push([c, n]),
    onClose: () => {},
  });
  const q = <T extends HTMLElement>(sel: string) => host.querySelector<T>(sel)!;
  const type = (text: string) => {
    const input = q<HTMLInputElement>('.sv-coat__input');
    input.value = text;
    input.dispatchEvent(new Event('input'));
  };
  const pick = (value: string) => q<HTMLInputElement>(`.sv-coat input[value="${value}"]`).dispatchEvent(new Event('change'));
  return { d, q, type, pick, saved };
}

describe('coat designer', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '<div id="host"></div>';
  });

  it('needs a name: spaces keep "Bring them home" and show the name error; a name names the button', () => {
    const c = open();
    expect(c.q('.sv-codex__title').textContent).toBe('Your cat');
    c.type('   ');
    expect(c.q('.sv-coat__save').textContent).toBe('Bring them home');
    c.q('.sv-coat__save').click();
    expect(c.q('.sv-coat__hint').textContent).toBe('What do you call them? Add a name to continue.');
    expect(c.saved).toEqual([]);
    c.type('  Biscotti ');
    expect(c.q('.sv-coat__save').textContent).toBe('Bring Biscotti home');
    expect(c.q('.sv-coat__hint').textContent).toBe('Up to 16 characters.');
    expect(c.q('.sv-coat__desc').textContent).toBe('Biscotti: ginger tabby');
    c.q('.sv-coat__save').click();
    expect(c.saved).toEqual([[defaultCoat, 'Biscotti']]);
  });

  it('keeps 16 characters, counted as the player sees them: 16 cat faces fit, a 17th is cut', () => {
    const c = open();
    const input = c.q<HTMLInputElement>('.sv-coat__input');
    expect(input.maxLength).toBe(-1);
    c.type('🐱'.repeat(16));
    expect(input.value).toBe('🐱'.repeat(16));
    c.type('🐱'.repeat(17));
    expect(input.value).toBe('🐱'.repeat(16));
    c.type('abcdefghijklmnopq');
    expect(input.value).toBe('abcdefghijklmnop');
  });

  it('normalises every choice: calico then tabby takes tabby’s first colour, white only where allowed', () => {
    const c = open();
    c.pick('lots');
    c.pick('calico');
    expect(c.q('.sv-coat__group--white').hidden).toBe(true);
    c.pick('grey');
    c.pick('tabby');
    expect(c.q<HTMLInputElement>('.sv-coat__group--colour input:checked').value).toBe('grey');
    c.pick('calico');
    c.pick('black');
    c.pick('tabby');
    expect(c.q<HTMLInputElement>('.sv-coat__group--colour input:checked').value).toBe('brown');
    expect(c.q<HTMLInputElement>('.sv-coat__group--white input:checked').value).toBe('none');
    expect(c.q('.sv-coat__group--colour .sv-coat__value').textContent).toBe('Brown');
  });

  it('edit mode: its own title, "Save changes" and note', () => {
    const c = open('edit', { pattern: 'tuxedo', color: 'black', white: 'none', eyes: 'gold' });
    expect(c.q('.sv-codex__title').textContent).toBe('Edit your cat');
    expect(c.q('.sv-coat__save').textContent).toBe('Save changes');
    expect(c.q('.sv-coat__note').textContent).toBe('Their friendship and outfits stay as they are.');
    c.d.destroy();
    expect(document.querySelector('.sv-coat')).toBeNull();
  });
});
