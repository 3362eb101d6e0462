// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { bottomOffset } from '../../src/core/bottomPanels';
import { registerServiceWorkerIn, UPDATE_CHECK_MS } from '../../src/core/serviceWorker';

// A window with just what the registration reads.
function fakeWindow(
  over: {
    controller?: boolean;
    protocol?: string;
    framed?: boolean | 'throws';
    shell?: boolean;
    sw?: boolean;
    fail?: boolean;
  } = {},
) {
  const container = new EventTarget() as EventTarget & {
    controller: unknown;
    register: ReturnType<typeof vi.fn>;
  };
  const update = vi.fn(() => Promise.reject(new Error('offline')));
  container.controller = over.controller ? {} : null;
  container.register = vi.fn(() => (over.fail ? Promise.reject(new Error('blocked')) : Promise.resolve({ update })));
  const self = {} as Record<string, unknown>;
  const win = Object.assign(new EventTarget(), {
    navigator: over.sw === false ? {} : { serviceWorker: container },
    location: { protocol: over.protocol ?? 'https:', reload: vi.fn() },
    document,
    self,
  }) as unknown as Window & Record<string, unknown>;
  if (over.framed === 'throws') {
    Object.defineProperty(win, 'top', {
      get() {
        throw new Error('cross-origin');
      },
    });
  } else {
    (win as Record<string, unknown>).top = over.framed ? {} : self;
  }
  if (over.shell) (win as Record<string, unknown>).__SORVANE_SHELL__ = { invoke: () => {}, listen: () => {} };
  return { win, container, update };
}

const flush = () => new Promise((ok) => setTimeout(ok, 0));

afterEach(() => {
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

describe('registerServiceWorkerIn', () => {
  it.each([
    ['the desktop build', { mode: 'production' }, {}],
    ['under the desktop shell', { mode: 'web' }, { shell: true }],
    ['inside a frame', { mode: 'web' }, { framed: true }],
    ['inside a frame that hides its top', { mode: 'web' }, { framed: 'throws' as const }],
    ['a page opened from a file', { mode: 'web' }, { protocol: 'file:' }],
    ['a browser without service workers', { mode: 'web' }, { sw: false }],
  ])('registers nothing in %s', (_name, env, over) => {
    const { win, container } = fakeWindow(over);
    registerServiceWorkerIn({ mode: env.mode, win, now: () => 0 });
    container.dispatchEvent(new Event('controllerchange'));
    expect(container.register).not.toHaveBeenCalled();
    expect(document.querySelector('.sv-update')).toBeNull();
  });

  it('registers once loaded and shows one bar when a new worker takes over', async () => {
    const { win, container } = fakeWindow({ controller: true });
    registerServiceWorkerIn({ mode: 'web', win, now: () => 0 });
    expect(container.register).toHaveBeenCalledWith('./sw.js', { scope: './', updateViaCache: 'none' });
    container.dispatchEvent(new Event('controllerchange'));
    container.dispatchEvent(new Event('controllerchange'));
    expect(document.querySelectorAll('.sv-update')).toHaveLength(1);
    expect(document.querySelector('.sv-update')!.textContent).toBe('New version ·\u00a0Tap to refresh');
  });

  it('shows no bar on the first install', () => {
    const { win, container } = fakeWindow({ controller: false });
    registerServiceWorkerIn({ mode: 'web', win, now: () => 0 });
    container.dispatchEvent(new Event('controllerchange'));
    expect(document.querySelector('.sv-update')).toBeNull();
  });

  it('checks for an update on return after 30 minutes, ignoring a failed check', async () => {
    let now = 0;
    const { win, update } = fakeWindow();
    registerServiceWorkerIn({ mode: 'web', win, now: () => now });
    await flush();
    now = UPDATE_CHECK_MS - 1;
    document.dispatchEvent(new Event('visibilitychange'));
    expect(update).not.toHaveBeenCalled();
    now = UPDATE_CHECK_MS;
    document.dispatchEvent(new Event('visibilitychange'));
    expect(update).toHaveBeenCalledTimes(1);
    document.dispatchEvent(new Event('visibilitychange'));
    expect(update).toHaveBeenCalledTimes(1);
    await flush();
  });

  it('warns when the registration fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { win } = fakeWindow({ fail: true });
    registerServiceWorkerIn({ mode: 'web', win, now: () => 0 });
    await flush();
    expect(warn).toHaveBeenCalledWith('[pwa] service worker not registered', expect.any(Error));
  });
});

describe('bottomOffset', () => {
  it.each([
    ['no panels', [], 800, 12],
    ['drawer top at 500 of 800', [500], 800, 308],
    ['panel in the upper 35 %', [200], 800, 12],
    ['lowest top wins among several', [600, 450, 100], 800, 358],
    ['panel below the viewport', [800], 800, 12],
    ['panel just above the bottom', [795], 800, 13],
  ])('%s', (_name, tops, h, want) => {
    expect(bottomOffset(tops, h)).toBe(want);
  });
});
