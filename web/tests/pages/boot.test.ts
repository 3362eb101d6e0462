// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { bootPage, pageMode, parseToolsFlag, type PageMode } from '../../src/pages/boot';

describe('pageMode', () => {
  it.each([
    ['?overlay', undefined, false, 'overlay'],
    ['?overlay=1', undefined, false, 'overlay'],
    ['?overlay=true', undefined, false, 'overlay'],
    ['', true, false, 'overlay'],
    ['?overlay=0', true, false, 'preview'],
    ['?overlay=false', true, true, 'pocket'],
    ['?overlay=yes', true, false, 'overlay'],
    ['?overlay=yes', false, false, 'preview'],
    ['?overlay=TRUE', undefined, false, 'preview'],
    ['', 'true', false, 'preview'],
    ['', 1, false, 'preview'],
    ['', undefined, true, 'pocket'],
    ['?pocket=0', undefined, true, 'preview'],
    ['?pocket=1', undefined, false, 'pocket'],
    ['?pocket', undefined, false, 'pocket'],
    ['?pocket=yes', undefined, true, 'pocket'],
    ['?pocket=yes', undefined, false, 'preview'],
    ['?overlay&pocket=1', undefined, false, 'overlay'],
  ] as const)('%s with window flag %s and pocket query %s → %s', (query, overlayGlobal, pocket, mode) => {
    expect(pageMode({ query, overlayGlobal, pocketMatches: () => pocket })).toBe(mode);
  });

  it('asks the media query only when the overlay is off', () => {
    const pocketMatches = vi.fn(() => true);
    pageMode({ query: '?overlay', overlayGlobal: undefined, pocketMatches });
    expect(pocketMatches).not.toHaveBeenCalled();
  });
});

describe('parseToolsFlag', () => {
  it.each([
    ['?tools=1', false, false, true],
    ['', false, false, false],
    ['?tools=true', false, false, false],
    ['?tools=true', true, false, true],
    ['?tools=0', true, false, false],
    ['?tools=1', true, true, false],
    ['', true, false, true],
  ] as const)('%s, default %s, forced off %s → %s', (query, defaultOn, forcedOff, on) => {
    expect(parseToolsFlag(query, defaultOn, forcedOff)).toBe(on);
  });
});

describe('bootPage', () => {
  afterEach(() => {
    document.body.innerHTML = '';
    vi.restoreAllMocks();
  });

  function boot(start: (root: HTMLElement) => Promise<void>, o: { locale?: () => Promise<unknown> } = {}) {
    const loaded: PageMode[] = [];
    const sw = vi.fn();
    const done = bootPage({
      doc: document,
      mode: 'pocket',
      initLocale: o.locale ?? (() => Promise.resolve()),
      registerServiceWorker: sw,
      loadPage: async (mode) => {
        loaded.push(mode);
        return start;
      },
    });
    return { done, loaded, sw };
  }

  it('starts the chosen page on #app, even when the locale fails', async () => {
    document.body.innerHTML = '<div id="app"></div>';
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const roots: HTMLElement[] = [];
    const { done, loaded, sw } = boot(async (root) => void roots.push(root), { locale: () => Promise.reject(new Error('no')) });
    expect(sw).toHaveBeenCalledOnce();
    await done;
    expect(loaded).toEqual(['pocket']);
    expect(roots).toEqual([document.getElementById('app')]);
    expect(document.querySelector('pre')).toBeNull();
  });

  it.each([
    ['an error', new Error('stage <b>broke</b>'), 'stage <b>broke</b>'],
    ['a plain value', 'no sprites', 'no sprites'],
  ])('shows one failure box, as text, when the start rejects with %s', async (_name, failure, message) => {
    document.body.innerHTML = '<div id="app"></div>';
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    await boot(() => Promise.reject(failure)).done;
    const boxes = document.querySelectorAll('pre');
    expect(boxes.length).toBe(1);
    expect(boxes[0]!.textContent).toBe(`Sorvane failed to start:\n${message}`);
    expect(boxes[0]!.querySelector('b')).toBeNull();
    expect(logged).toHaveBeenCalledWith(failure);
  });

  it('throws "#app missing" without a root and starts nothing', async () => {
    const start = vi.fn(async () => {});
    await expect(boot(start).done).rejects.toThrow('#app missing');
    expect(start).not.toHaveBeenCalled();
  });
});
