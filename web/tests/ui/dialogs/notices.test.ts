// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { translate } from '../../../src/core/i18n';
import { showStorageNotice } from '../../../src/storage/hostedStore';
import { openIdbStore } from '../../../src/storage/idbStore';
import { showNewHomeNotice } from '../../../src/ui/dialogs/newHomeNotice';

describe('notices', () => {
  it('shows one storage notice at a time, closed by its button', () => {
    document.body.replaceChildren();
    showStorageNotice();
    const second = showStorageNotice();
    expect(document.querySelectorAll('.sv-store-note')).toHaveLength(1);
    expect(second.el.textContent).toContain(translate('storageNotice.text'));
    second.el.querySelector('button')!.click();
    expect(document.querySelector('.sv-store-note')).toBeNull();
  });

  it('new-home notice: a failing go re-enables the buttons and says so; later removes it', async () => {
    document.body.replaceChildren();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onLater = vi.fn();
    const notice = showNewHomeNotice({
      parent: document.body,
      onGo: async () => Promise.reject(new Error('no new home here')),
      onLater,
    });
    expect(notice.el.hasAttribute('data-hit-solid')).toBe(true);
    const [later, go] = [...notice.el.querySelectorAll('button')];
    go!.click();
    expect(go!.disabled).toBe(true);
    await vi.waitFor(() => expect(notice.el.querySelector('p')!.textContent).toBe(translate('newHome.failed')));
    expect(go!.disabled).toBe(false);
    later!.click();
    expect(onLater).toHaveBeenCalledOnce();
    expect(notice.el.isConnected).toBe(false);
  });
});

describe('openIdbStore', () => {
  it('answers null without IndexedDB, on an open error, and when opening takes too long', async () => {
    expect(await openIdbStore(50, undefined)).toBeNull();
    const request: Record<string, unknown> = {};
    const failing = { open: () => (setTimeout(() => (request.onerror as () => void)(), 0), request) } as unknown as IDBFactory;
    expect(await openIdbStore(1_000, failing)).toBeNull();
    const silent = { open: () => ({}) } as unknown as IDBFactory;
    const started = Date.now();
    expect(await openIdbStore(30, silent)).toBeNull();
    expect(Date.now() - started).toBeLessThan(1_000);
    const throwing = {
      open: () => {
        throw new Error('SecurityError');
      },
    } as unknown as IDBFactory;
    expect(await openIdbStore(1_000, throwing)).toBeNull();
  });
});
