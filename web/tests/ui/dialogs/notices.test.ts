// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { setLocale, translate } from '../../../src/core/i18n';
import { supportedLocales } from '../../../src/core/i18n/locale';
import { LocalSaveBackend, MemorySaveBackend } from '../../../src/storage/backends';
import { showStorageNotice, storageNoticeText, watchStorageNotice } from '../../../src/ui/dialogs/storageNotice';
import { SaveScheduler } from '../../../src/storage/scheduler';
import { newSave } from '../../../src/game/save';
import { openIdbStore } from '../../../src/storage/idbStore';
import { showNewHomeNotice } from '../../../src/ui/dialogs/newHomeNotice';
import { MemoryStorage } from '../../game/persistence/support/fakes';

describe('notices', () => {
  it('shows one storage notice at a time, closed by its button', () => {
    document.body.replaceChildren();
    showStorageNotice();
    const second = showStorageNotice();
    expect(document.querySelectorAll('.sv-store-note')).toHaveLength(1);
    expect(second.el.textContent).toContain(storageNoticeText());
    second.el.querySelector('button')!.click();
    expect(document.querySelector('.sv-store-note')).toBeNull();
  });

  it.each(supportedLocales)('in %s the storage notice names the real way to a café code', async (locale) => {
    await setLocale(locale);
    const text = storageNoticeText();
    const path = [translate('buildMenu.tab.more'), translate('settings.moveCafe'), translate('settings.moveCopy')].join(' › ');
    expect(text).toContain(path);
    expect(text).not.toMatch(/[{}]/);
    await setLocale('en');
  });

  it('says in English where the café code is', () => {
    expect(storageNoticeText()).toBe('Progress can’t be saved in this browser — use More › Move your café › Copy my café code');
  });

  it('shows the storage notice for a browser that keeps nothing, unless a hosted copy keeps the café', () => {
    document.body.replaceChildren();
    const scheduler = new SaveScheduler(new MemorySaveBackend());
    watchStorageNotice({ parent: document.body, backend: { kind: 'host' }, scheduler, hosted: false });
    watchStorageNotice({ parent: document.body, backend: { kind: 'memory' }, scheduler, hosted: true });
    expect(document.querySelector('.sv-store-note')).toBeNull();
    watchStorageNotice({ parent: document.body, backend: { kind: 'memory' }, scheduler, hosted: false });
    expect(document.querySelectorAll('.sv-store-note')).toHaveLength(1);
  });

  it('shows the storage notice when the browser refuses a write mid-game, once while it stands', async () => {
    document.body.replaceChildren();
    const storage = new MemoryStorage();
    const log = vi.fn();
    const backend = new LocalSaveBackend(storage, Date.now, log);
    const scheduler = new SaveScheduler(backend, { log });
    watchStorageNotice({ parent: document.body, backend, scheduler, hosted: false });
    scheduler.request(newSave(0));
    await scheduler.flush();
    expect(document.querySelector('.sv-store-note')).toBeNull();
    storage.failWrites = true;
    scheduler.request(newSave(0));
    await scheduler.flush();
    await scheduler.flush();
    expect(document.querySelectorAll('.sv-store-note')).toHaveLength(1);
    expect(scheduler.hasPending).toBe(true);
    // Dismissed, it comes back with the next refused write.
    document.querySelector<HTMLButtonElement>('.sv-store-note button')!.click();
    await scheduler.flush();
    expect(document.querySelectorAll('.sv-store-note')).toHaveLength(1);
    scheduler.cancel();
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
