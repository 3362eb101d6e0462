// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { KeptAside, ProtectingBackend, SaveProtection } from '../../src/game/persistence/protection';
import type { SaveOutcome } from '../../src/game/persistence/protection';
import { showSaveNotice, watchSaveFailures } from '../../src/ui/saveNotice';

function backend(
  protection: SaveProtection | null,
  keptAside: KeptAside | null = null,
  startFresh = vi.fn(async () => ({ keptAs: 'save.corrupt.json', folder: '/data' })),
) {
  const b: ProtectingBackend & { startFresh: typeof startFresh } = { protection, keptAside, startFresh };
  startFresh.mockImplementation(async () => {
    (b as { protection: SaveProtection | null }).protection = null;
    return { keptAs: 'save.corrupt.json', folder: '/data' };
  });
  return b;
}

const card = () => document.querySelector<HTMLElement>('.sv-savenote');
const buttons = () => [...card()!.querySelectorAll('button')].map((b) => b.textContent);
const click = (text: string) => [...card()!.querySelectorAll('button')].find((b) => b.textContent === text)!.click();

describe('save notice', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '';
  });

  it('shows nothing for a back end with nothing to say', () => {
    expect(showSaveNotice({ parent: document.body, backend: backend(null), loadStatus: 'ok', saveNow: () => {} })).toBeNull();
    expect(showSaveNotice({ parent: document.body, backend: null, loadStatus: 'fresh', saveNow: () => {} })).toBeNull();
    expect(card()).toBeNull();
  });

  it.each([
    ['unreadable', 'Your café couldn’t be opened'],
    ['rejected', 'Your saved café looks damaged'],
    ['newer', 'Your café comes from a newer Sorvane'],
  ] as const)('a %s save: says so, catches clicks, and "Start fresh" keeps it aside before saving', async (reason, title) => {
    const order: string[] = [];
    const b = backend({ reason, error: 'cats.mochi.bond: expected an int 0..100' });
    b.startFresh.mockImplementationOnce(async () => {
      order.push('keep');
      return { keptAs: 'save.corrupt.1.json', folder: '/home/ana/.local/share/app.sorvane.cafe' };
    });
    const changed = vi.fn();
    showSaveNotice({
      parent: document.body,
      backend: b,
      loadStatus: 'corrupt',
      saveNow: async () => void order.push('save'),
      onChange: changed,
    });
    expect(card()!.hasAttribute('data-hit-solid')).toBe(true);
    expect(card()!.getAttribute('role')).toBe('alert');
    expect(card()!.textContent).toContain(title);
    expect(card()!.textContent).toContain('nothing is saved over it');
    expect(buttons()).toEqual(['Not now', 'Start fresh']);
    click('Start fresh');
    await vi.waitFor(() => expect(card()!.textContent).toContain('A fresh café it is'));
    expect(order).toEqual(['keep', 'save']);
    expect(card()!.textContent).toContain('It’s kept as save.corrupt.1.json in /home/ana/.local/share/app.sorvane.cafe.');
    expect(changed).toHaveBeenCalled();
    click('OK');
    expect(card()).toBeNull();
  });

  it('a failed set-aside saves nothing and lets the player try again', async () => {
    const b = backend({ reason: 'unreadable' });
    b.startFresh.mockRejectedValueOnce('cannot rename save.json: Read-only file system');
    const saveNow = vi.fn();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    showSaveNotice({ parent: document.body, backend: b, loadStatus: 'corrupt', saveNow });
    click('Start fresh');
    await vi.waitFor(() => expect(card()!.textContent).toContain('Couldn’t keep the old café aside, so nothing changed.'));
    expect(saveNow).not.toHaveBeenCalled();
    expect(card()!.querySelector<HTMLButtonElement>('.sv-primary')!.disabled).toBe(false);
    errors.mockRestore();
  });

  it('tells once where a damaged save was kept, fresh or from a backup', () => {
    for (const [status, text] of [
      ['fresh', 'starts fresh'],
      ['ok', 'came back from its latest backup'],
    ] as const) {
      document.body.innerHTML = '';
      showSaveNotice({
        parent: document.body,
        backend: backend(null, { keptAs: 'sorvane.save.corrupt' }),
        loadStatus: status,
        saveNow: () => {},
      });
      expect(card()!.textContent).toContain('A damaged save was kept aside');
      expect(card()!.textContent).toContain(text);
      expect(card()!.textContent).toContain('It’s kept in this browser’s storage under sorvane.save.corrupt.');
      expect(buttons()).toEqual(['OK']);
    }
  });
});

describe('save failures', () => {
  beforeEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '';
  });

  function saves() {
    let listener: ((o: SaveOutcome) => void) | null = null;
    return {
      onOutcome(l: (o: SaveOutcome) => void) {
        listener = l;
        return () => (listener = null);
      },
      tell: (o: SaveOutcome) => listener?.(o),
      get watched() {
        return listener !== null;
      },
    };
  }
  const failing = () => document.querySelectorAll('.sv-savefail');

  it('tells the player once per run of failures, in the host’s words, and goes once a save works', () => {
    const s = saves();
    const changed = vi.fn();
    const stop = watchSaveFailures({ parent: document.body, saves: s, onChange: changed });
    s.tell({ ok: true });
    expect(failing()).toHaveLength(0);

    const reason = 'cannot create /home/ana/.local/share/app.sorvane.cafe/save.json.tmp: No space left on device';
    s.tell({ ok: false, error: reason });
    s.tell({ ok: false, error: 'cannot rename save.json.tmp: Read-only file system' });
    expect(failing()).toHaveLength(1);
    const el = failing()[0] as HTMLElement;
    expect(el.getAttribute('role')).toBe('alert');
    expect(el.hasAttribute('data-hit-solid')).toBe(true);
    expect(el.textContent).toContain('Your café isn’t being saved');
    expect(el.textContent).toContain('Sorvane keeps trying.');
    expect(el.textContent).toContain(reason);
    expect(changed).toHaveBeenCalledTimes(1);

    // Dismissed while saves still fail: not shown again until one works.
    el.querySelector('button')!.click();
    s.tell({ ok: false, error: reason });
    expect(failing()).toHaveLength(0);
    s.tell({ ok: true });
    s.tell({ ok: false, error: new Error('write failed') });
    expect(failing()).toHaveLength(1);
    expect(failing()[0]!.textContent).toContain('write failed');

    // A save that works again takes the card away by itself.
    s.tell({ ok: true });
    expect(failing()).toHaveLength(0);
    s.tell({ ok: false, error: 'x'.repeat(5000) });
    expect(failing()[0]!.querySelector('.sv-savenote-detail')!.textContent!.length).toBe(160);
    stop();
    expect(failing()).toHaveLength(0);
    expect(s.watched).toBe(false);
  });
});
