// @vitest-environment happy-dom
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { watchCompounds } from '../../src/ui/wordRoom';

/** Lets the page's observers report. */
const settled = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** What shows unbroken: the texts of the no-wrap spans under `el`. */
const whole = (el: Element) => [...el.querySelectorAll('.sv-whole')].map((s) => s.textContent);

describe('hyphenated compounds in labels', () => {
  beforeAll(() => watchCompounds(document));
  beforeEach(() => {
    document.body.innerHTML = '';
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
