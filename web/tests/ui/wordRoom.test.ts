// @vitest-environment happy-dom
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { watchWholeWords } from '../../src/ui/wordRoom';

/** Lets the page's observers report. */
const settled = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** What shows unbroken: the texts of the no-wrap spans under `el`. */
const whole = (el: Element) => [...el.querySelectorAll('.sv-whole')].map((s) => s.textContent);

describe('words kept whole in labels', () => {
  beforeAll(() => watchWholeWords(document));
  beforeEach(() => {
    document.body.innerHTML = '';
    document.documentElement.lang = 'en';
  });

  it.each([
    ['a button', '<button></button>', 'Choisis une tenue ci-dessous', ['ci-dessous']],
    ['a tab', '<div role="tab"></div>', 'Garde-robe', ['Garde-robe']],
    [
      'a span inside a button',
      '<button><span></span></button>',
      'Gründungs-Stammgast-Schürze Gekauft',
      ['Gründungs-Stammgast-Schürze'],
    ],
    ['a button, two compounds', '<button></button>', 'Est-ce peut-être', ['Est-ce', 'peut-être']],
    ['a button, a spaced dash', '<button></button>', 'Shop - Style', []],
    ['a paragraph', '<p></p>', 'Choisis une tenue ci-dessous', []],
  ])('in %s: its compounds kept whole, its text unchanged', async (_what, html, text, expected) => {
    document.body.innerHTML = html;
    const target = document.body.querySelector('span, button, [role="tab"], p')!;
    target.textContent = text;
    await settled();
    expect(whole(document.body)).toEqual(expected);
    expect(document.body.textContent).toBe(text);
  });

  // Chinese runs its words together: a line may break between any two characters, inside a word too.
  it.each([
    ['a Chinese button', 'zh-CN', '<button></button>', '创始常客围裙已拥有', ['创始', '常客', '围裙', '拥有']],
    ['a Chinese button, a number and a separator', 'zh-CN', '<button></button>', '购买 · 90颗咖啡豆', ['购买', '咖啡豆']],
    ['a Chinese paragraph', 'zh-CN', '<p></p>', '创始常客围裙', []],
    ['Chinese words on an English page', 'en', '<button></button>', '创始常客围裙', []],
  ])('in %s: its words kept whole, its text unchanged', async (_what, lang, html, text, expected) => {
    document.documentElement.lang = lang;
    document.body.innerHTML = html;
    document.body.firstElementChild!.textContent = text;
    await settled();
    expect(whole(document.body)).toEqual(expected);
    expect(document.body.textContent).toBe(text);
  });

  it('follows a label that changes, and one that joins the page already written', async () => {
    const button = document.createElement('button');
    button.textContent = 'Garde-robe';
    document.body.append(button);
    await settled();
    expect(whole(button)).toEqual(['Garde-robe']);
    button.textContent = 'Guarda-roupa';
    await settled();
    expect(whole(button)).toEqual(['Guarda-roupa']);
    expect(button.textContent).toBe('Guarda-roupa');
  });
});
