// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { describeFailure, installErrorBoundary, isIgnoredFailure, showErrorNotice } from '../../src/core/errorBoundary';

function errorEvent(message: string, error?: unknown): Event {
  return Object.assign(new Event('error'), { message, error });
}

function rejection(reason: unknown): Event {
  return Object.assign(new Event('unhandledrejection'), { reason });
}

afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('installErrorBoundary', () => {
  it('logs every failure and shows the notice once', () => {
    const target = new EventTarget();
    const log = vi.fn();
    const toast = vi.fn();
    const off = installErrorBoundary({ target, log, toast });
    const boom = new Error('boom');
    target.dispatchEvent(errorEvent('Uncaught Error: boom', boom));
    target.dispatchEvent(errorEvent('second'));
    target.dispatchEvent(rejection({ code: 5 }));
    expect(log.mock.calls).toEqual([
      ['[sorvane] uncaught error:', boom],
      ['[sorvane] uncaught error:', 'second'],
      ['[sorvane] unhandled rejection:', { code: 5 }],
    ]);
    expect(toast.mock.calls).toEqual([['Something hiccuped. Your café is safe; if anything looks off, reload.']]);
    off();
    target.dispatchEvent(errorEvent('after'));
    expect(log).toHaveBeenCalledTimes(3);
  });

  it.each([
    ['ResizeObserver loop completed with undelivered notifications.'],
    ['  resizeobserver LOOP limit exceeded '],
    ['Script error.'],
    ['script error'],
  ])('ignores %j', (message) => {
    const target = new EventTarget();
    const log = vi.fn();
    const toast = vi.fn();
    installErrorBoundary({ target, log, toast });
    target.dispatchEvent(errorEvent(message));
    expect([log.mock.calls.length, toast.mock.calls.length]).toEqual([0, 0]);
  });

  it('takes the message from the error when the event has none', () => {
    const target = new EventTarget();
    const log = vi.fn();
    installErrorBoundary({ target, log, toast: () => {} });
    target.dispatchEvent(errorEvent('', new Error('ResizeObserver loop x')));
    target.dispatchEvent(rejection(new Error('Script error.')));
    expect(log).not.toHaveBeenCalled();
  });

  it('swallows a failing toast and still logs later failures', () => {
    const target = new EventTarget();
    const log = vi.fn();
    installErrorBoundary({
      target,
      log,
      toast: () => {
        throw new Error('toast broke');
      },
    });
    target.dispatchEvent(errorEvent('one'));
    target.dispatchEvent(errorEvent('two'));
    expect(log).toHaveBeenCalledTimes(2);
  });
});

describe('describeFailure', () => {
  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;
  it.each([
    ['an error', new Error('bad'), 'bad'],
    ['a text', 'plain', 'plain'],
    ['an object', { code: 5 }, '{"code":5}'],
    ['undefined', undefined, 'undefined'],
    ['a symbol', Symbol('s'), 'Symbol(s)'],
    ['a cycle', cyclic, '[object Object]'],
    ['a bigint', 10n, '10'],
  ])('%s', (_name, value, want) => {
    expect(describeFailure(value)).toBe(want);
  });
});

describe('showErrorNotice', () => {
  it('puts the text in as text and removes the notice after its time', () => {
    vi.useFakeTimers();
    showErrorNotice('<img src=x onerror=alert(1)>', 6_000);
    const notice = document.querySelector('.sv-hiccup')!;
    expect(notice.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(notice.querySelector('img')).toBeNull();
    expect(notice.getAttribute('role')).toBe('status');
    vi.advanceTimersByTime(5_999);
    expect(document.querySelector('.sv-hiccup')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.querySelector('.sv-hiccup')).toBeNull();
  });
});

describe('isIgnoredFailure', () => {
  it('keeps texts that only mention a script error', () => {
    expect(isIgnoredFailure('Script error in module x')).toBe(false);
  });
});
