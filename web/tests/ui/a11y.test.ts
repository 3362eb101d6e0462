// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyAccessibilityClasses, wireAccessibility } from '../../src/ui/a11y';
import { AnnouncerQueue, createAnnouncer } from '../../src/ui/announcer';
import { openHelpPanel } from '../../src/ui/helpPanel';
import { installShortcuts, shortcutAction } from '../../src/ui/shortcuts';
import { newSave } from '../../src/game/save';
import { fakeUpdate } from '../support/engineUpdate';
import type { ModalEntry } from '../../src/ui/modalStack';
import { APP_VERSION } from '../../src/core/appConstants';
import { changelogEntries } from '../../src/ui/changelog';
import { shiftVersion } from '../support/versions';

// The newest change, the release before it, and a build beyond the changelog.
const NEWEST = changelogEntries[0]!.version;
const BEFORE_NEWEST = shiftVersion(-1, NEWEST);
const BEYOND = shiftVersion(3, NEWEST);

function key(init: KeyboardEventInit & { target?: Element }): KeyboardEvent {
  const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  if (init.target) Object.defineProperty(e, 'target', { value: init.target });
  return e;
}

describe('shortcutAction', () => {
  it.each([
    ['s', { key: 's' }, 'shop'],
    ['Shift+S', { key: 'S', shiftKey: true }, 'shop'],
    ['H', { key: 'h' }, 'history'],
    ['Shift+/ reporting "/"', { key: '/', code: 'Slash', shiftKey: true }, 'help'],
    ['"?" on another layout', { key: '?', code: 'Minus', shiftKey: true }, 'help'],
    ['Ctrl+S', { key: 's', ctrlKey: true }, null],
    ['Alt+C', { key: 'c', altKey: true }, null],
    ['held-down M', { key: 'm', repeat: true }, null],
    ['an unknown key', { key: 'x' }, null],
  ] as const)('%s', (_n, init, want) => {
    expect(shortcutAction(key(init))).toBe(want);
  });

  it('ignores typing in text fields but not on buttons or checkboxes', () => {
    const text = document.createElement('input');
    const check = document.createElement('input');
    check.type = 'checkbox';
    const area = document.createElement('textarea');
    expect(shortcutAction(key({ key: 's', target: text }))).toBeNull();
    expect(shortcutAction(key({ key: 's', target: area }))).toBeNull();
    expect(shortcutAction(key({ key: 's', target: check }))).toBe('shop');
    expect(shortcutAction(key({ key: 's', target: document.createElement('button') }))).toBe('shop');
  });

  it('does nothing while blocked or under a blocking panel', () => {
    const actions: string[] = [];
    let blocked = false;
    let top: ModalEntry | null = null;
    const off = installShortcuts(
      (a) => actions.push(a),
      () => blocked,
      document,
      () => top,
      (id) => id === 'coach',
    );
    document.dispatchEvent(key({ key: 'h' }));
    blocked = true;
    document.dispatchEvent(key({ key: 'h' }));
    blocked = false;
    top = { id: 'coach', close() {} };
    document.dispatchEvent(key({ key: 'h' }));
    top = { id: 'history', close() {} };
    document.dispatchEvent(key({ key: 'c' }));
    off();
    document.dispatchEvent(key({ key: 'h' }));
    expect(actions).toEqual(['history', 'cats']);
  });
});

describe('announcer', () => {
  it('spaces announcements four seconds apart and keeps three waiting', () => {
    const q = new AnnouncerQueue();
    expect(q.offer('a', 0).speak).toBe('a');
    expect(q.offer('b', 200).speak).toBeNull();
    expect(q.offer('c', 400).speak).toBeNull();
    expect(q.offer('c', 500).accepted).toBe(false);
    expect(q.waitMs(1000)).toBe(3000);
    expect(q.next(3999)).toBeNull();
    expect(q.next(4000)).toBe('b');
    expect(q.next(8000)).toBe('c');
    q.offer('d', 8100);
    q.offer('e', 8100);
    q.offer('f', 8100);
    q.offer('g', 8100);
    expect(q.waiting).toEqual(['e', 'f', 'g']);
    expect(q.offer('  ', 0).accepted).toBe(false);
  });

  describe('live region', () => {
    beforeEach(() => {
      vi.useFakeTimers();
      document.body.innerHTML = '';
    });
    afterEach(() => vi.useRealTimers());

    it('speaks at once, then every four seconds; drops waiting texts once hidden', () => {
      let hidden = false;
      const a = createAnnouncer({ isHidden: () => hidden, now: () => Date.now() });
      expect(a.el.getAttribute('aria-live')).toBe('polite');
      a.say('one');
      a.say('two');
      a.say('three');
      vi.advanceTimersByTime(60);
      expect(a.el.textContent).toBe('one');
      vi.advanceTimersByTime(4000);
      expect(a.el.textContent).toBe('two');
      hidden = true;
      vi.advanceTimersByTime(4000);
      expect(a.el.textContent).toBe('two');
      hidden = false;
      a.say('one');
      vi.advanceTimersByTime(60);
      expect(a.el.textContent).toBe('one');
    });
  });
});

describe('accessibility classes', () => {
  it('sets the switches and the text scale', () => {
    const root = document.createElement('html');
    applyAccessibilityClasses({ calmMotion: true, largeText: true, highContrast: false }, root, false);
    expect([...root.classList]).toEqual(['sv-calm', 'sv-large-text']);
    expect(root.style.getPropertyValue('--sv-text-scale')).toBe('1.15');
    applyAccessibilityClasses({ calmMotion: false, largeText: false, highContrast: false }, root, true);
    expect([...root.classList]).toEqual(['sv-high-contrast']);
    expect(root.style.getPropertyValue('--sv-text-scale')).toBe('1');
  });
});

describe('help panel', () => {
  it('lists the six questions, the shortcut keys and the three newest changes', () => {
    document.body.innerHTML = '<div id="host"></div>';
    const host = document.getElementById('host')!;
    const onClose = vi.fn();
    const close = openHelpPanel(host, { onClose, version: BEYOND });
    const panel = host.querySelector('.sv-help')!;
    expect(panel.querySelector('.sv-help__title')!.textContent).toBe('Help & questions');
    expect(panel.querySelectorAll('.sv-help__q')).toHaveLength(6);
    expect([...panel.querySelectorAll('kbd')].map((k) => k.textContent)).toEqual(['S', 'C', 'W', 'H', 'M', '?', 'Esc']);
    expect([...panel.querySelectorAll('.sv-help__ver')].map((k) => k.textContent)).toEqual(
      changelogEntries.slice(0, 3).map((e) => e.version),
    );
    expect(panel.querySelector('.sv-help__foot')!.textContent).toBe(`Sorvane ${BEYOND}`);
    (panel.querySelector('.sv-done') as HTMLButtonElement).click();
    expect(onClose).toHaveBeenCalledOnce();
    close();
    expect(host.querySelector('.sv-help-wrap')).toBeNull();
  });
});

describe('wireAccessibility', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.body.innerHTML = '<div id="host"></div>';
    localStorage.clear();
  });
  const live: { destroy(): void }[] = [];
  afterEach(() => {
    for (const w of live.splice(0)) w.destroy();
    vi.useRealTimers();
  });

  function fakeEngine() {
    const save = newSave(Date.parse('2026-03-02T09:00:00'));
    const handlers: Record<string, ((p: unknown) => void)[]> = {};
    const emit = (name: string, p: unknown) => {
      for (const h of handlers[name] ?? []) h(p);
    };
    const saves = fakeUpdate(
      () => save,
      (s) => emit('change', s),
    );
    return {
      save,
      saves,
      update: saves.update,
      on(name: string, h: (p: never) => void) {
        (handlers[name] ??= []).push(h as (p: unknown) => void);
        return () => {};
      },
      emit,
    };
  }

  function modals() {
    const held: ModalEntry[] = [];
    const listeners: (() => void)[] = [];
    const changed = () => listeners.forEach((l) => l());
    return {
      held,
      push(e: ModalEntry) {
        held.push(e);
        changed();
        return () => {
          held.splice(held.indexOf(e), 1);
          changed();
        };
      },
      top: () => held[held.length - 1] ?? null,
      open: () => [...held],
      onChange: (l: () => void) => {
        listeners.push(l);
        return () => {};
      },
    };
  }

  function wire(engine = fakeEngine(), stack = modals()) {
    const toasts: { head: string; key?: string }[] = [];
    const shortcuts: string[] = [];
    const w = wireAccessibility({
      host: document.getElementById('host')!,
      engine: engine as never,
      toast: (t, o) => toasts.push({ head: t.head, key: o?.key }),
      isSuspended: () => false,
      isBlocked: () => false,
      onShortcut: (a) => shortcuts.push(a),
      modals: stack,
      version: APP_VERSION,
    });
    live.push(w);
    return { w, engine, stack, toasts, shortcuts };
  }

  it('hands the help key and the panel keys to the shell', () => {
    const { shortcuts } = wire();
    document.dispatchEvent(key({ key: '?', code: 'Slash', shiftKey: true }));
    document.dispatchEvent(key({ key: 'h' }));
    expect(shortcuts).toEqual(['help', 'history']);
  });

  it('announces what is new 2.5 s after a start past the first run, once', () => {
    localStorage.setItem('sorvane.seenVersion', BEFORE_NEWEST);
    const { w, toasts } = wire();
    w.afterStart(false);
    vi.advanceTimersByTime(2400);
    expect(toasts).toEqual([]);
    vi.advanceTimersByTime(100);
    expect(toasts.map((t) => t.head)).toEqual([`New in ${NEWEST}`]);
    expect(localStorage.getItem('sorvane.seenVersion')).toBe(APP_VERSION);
  });

  it('a first run only marks the version as seen; an open panel holds the toast until it closes', () => {
    const first = wire();
    first.w.afterStart(true);
    vi.advanceTimersByTime(5000);
    expect(first.toasts).toEqual([]);
    expect(localStorage.getItem('sorvane.seenVersion')).toBe(APP_VERSION);

    localStorage.setItem('sorvane.seenVersion', BEFORE_NEWEST);
    const stack = modals();
    const remove = stack.push({ id: 'receipt', close() {} });
    const later = wire(fakeEngine(), stack);
    later.w.afterStart(false);
    vi.advanceTimersByTime(5000);
    expect(later.toasts).toEqual([]);
    remove();
    vi.advanceTimersByTime(1199);
    expect(later.toasts).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(later.toasts).toHaveLength(1);
  });
});
