// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  answerHostHide,
  fitWindow,
  hostKind,
  inDesktopShell,
  invokeHost,
  listenHost,
  setHitMask,
  startDrag,
} from '../../src/app/hostBridge';

type Shell = NonNullable<Window['__SORVANE_SHELL__']>;

function install(shell: Partial<Shell>): Shell {
  const full = { invoke: vi.fn(async () => null), listen: vi.fn(async () => () => {}), ...shell } as Shell;
  window.__SORVANE_SHELL__ = full;
  return full;
}

afterEach(() => {
  delete window.__SORVANE_SHELL__;
  delete (window as { SorvaneAndroid?: unknown }).SorvaneAndroid;
  vi.restoreAllMocks();
});

describe('host bridge', () => {
  it('outside the shell answers the fallback, sends nothing and subscribes to nothing', async () => {
    expect(inDesktopShell()).toBe(false);
    expect(await startDrag()).toBe(false);
    expect(await invokeHost('host_work_area', undefined, null)).toBeNull();
    const off = await listenHost('system://fullscreen', () => {
      throw new Error('never called');
    });
    expect(typeof off).toBe('function');
    off();
  });

  it('asks for the shell on every call, so a shell installed later is used', async () => {
    expect(await startDrag()).toBe(false);
    const shell = install({ invoke: vi.fn(async () => true) });
    expect(await startDrag()).toBe(true);
    expect(shell.invoke).toHaveBeenCalledWith('start_drag', {});
    // The press's point goes along, for the window to keep it under the hand.
    await startDrag({ x: 120.5, y: 300 });
    expect(shell.invoke).toHaveBeenLastCalledWith('start_drag', { at: { x: 120.5, y: 300 } });
  });

  it('a refused command logs one line naming it and answers the fallback', async () => {
    install({ invoke: vi.fn(async () => Promise.reject('invalid args `width`')) });
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await fitWindow(612, 868, 3)).toBeUndefined();
    expect(log).toHaveBeenCalledTimes(1);
    expect(log.mock.calls[0]).toEqual(['[host] fit_window failed', 'invalid args `width`']);
  });

  it('hands the handler the payload and answers the shell unsubscribe; a failed listen answers a no-op', async () => {
    const unlisten = vi.fn();
    let deliver: (p: unknown) => void = () => {};
    install({
      listen: vi.fn(async (_e: string, h: (p: unknown) => void) => {
        deliver = h;
        return unlisten;
      }),
    });
    const seen: unknown[] = [];
    const off = await listenHost('system://fullscreen', (p) => seen.push(p));
    deliver({ fullscreen: true });
    off();
    expect(seen).toEqual([{ fullscreen: true }]);
    expect(unlisten).toHaveBeenCalledOnce();

    install({ listen: vi.fn(async () => Promise.reject(new Error('no'))) });
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const none = await listenHost('updater://ready', () => {});
    expect(() => none()).not.toThrow();
    expect(log.mock.calls[0]?.[0]).toBe('[host] listen updater://ready failed');
  });

  it('hands the page’s hide answer to a shell that takes one; without one it is a no-op', async () => {
    const lastSave = vi.fn(async () => undefined);
    // Outside the shell, and under an older shell without answerHide.
    expect(() => answerHostHide(lastSave)()).not.toThrow();
    install({});
    expect(() => answerHostHide(lastSave)()).not.toThrow();

    const off = vi.fn();
    const answerHide = vi.fn(() => off);
    install({ answerHide });
    answerHostHide(lastSave)();
    expect(answerHide).toHaveBeenCalledWith(lastSave);
    expect(off).toHaveBeenCalledOnce();

    install({
      answerHide: vi.fn(() => {
        throw 'answerHide needs a function';
      }),
    });
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => answerHostHide(lastSave)()).not.toThrow();
    expect(log.mock.calls[0]).toEqual(['[host] answerHide failed', 'answerHide needs a function']);
    expect(lastSave).not.toHaveBeenCalled();
  });

  it('copies the mask one level deep, so a later edit of the sender’s record is not sent', async () => {
    const shell = install({});
    const mask = { rects: [{ x: 1, y: 2, w: 3, h: 4 }], scale: 3, origin: { x: 0, y: 0 } };
    const sent = setHitMask(mask);
    mask.rects[0]!.x = 99;
    await sent;
    expect(shell.invoke).toHaveBeenCalledWith('set_hit_mask', {
      rects: [{ x: 1, y: 2, w: 3, h: 4 }],
      scale: 3,
      origin: { x: 0, y: 0 },
    });
    const shaped = { ...mask, shape: [{ x: 2, y: 3, w: 1, h: 1 }] };
    const sentShape = setHitMask(shaped);
    shaped.shape[0]!.x = 99;
    await sentShape;
    expect(shell.invoke).toHaveBeenLastCalledWith(
      'set_hit_mask',
      expect.objectContaining({ shape: [{ x: 2, y: 3, w: 1, h: 1 }] }),
    );
  });

  it.each([
    ['plain browser', {}, 'browser'],
    ['desktop shell', { __SORVANE_SHELL__: { invoke() {}, listen() {} } }, 'desktop'],
    [
      'both: the desktop wins',
      { __SORVANE_SHELL__: { invoke() {}, listen() {} }, SorvaneAndroid: { openExternal() {} } },
      'desktop',
    ],
    ['phone host', { SorvaneAndroid: { openExternal() {} } }, 'phone'],
    ['phone bridge without openExternal', { SorvaneAndroid: {} }, 'none'],
  ])('host kind of a %s', (_name, win, kind) => {
    expect(hostKind(win)).toBe(kind);
  });

  it('no window at all is no kind', () => {
    expect(hostKind(null)).toBe('none');
  });
});
