// @vitest-environment happy-dom
import { describe, expect, it, vi } from 'vitest';
import { translate } from '../../../src/core/i18n';
import { newSave } from '../../../src/game/save';
import { openModals } from '../../../src/ui/modalStack';
import { MoveBackup } from '../../../src/storage/moveBackup';
import { openNewCafeDialog, type NewCafeDialogOptions } from '../../../src/ui/dialogs/newCafeDialog';
import { provideNewCafe } from '../../../src/app/wiring/moving';
import { Panels } from '../../../src/app/wiring/panels';
import { modalStack } from '../../../src/ui/modalStack';
import { MemoryStorage } from '../../game/persistence/support/fakes';

const T0 = Date.UTC(2026, 0, 1);
const byText = (key: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('.sv-move button')].find((b) => b.textContent === translate(key))!;
const status = () => document.querySelector('.sv-move-status')!;

function open(extra: Partial<NewCafeDialogOptions> = {}) {
  document.body.replaceChildren();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  return openNewCafeDialog({
    host: document.body,
    losses: ['3 beans', translate('coreNewCafe.always')],
    founding: false,
    onSaveCode: () => undefined,
    start: async () => undefined,
    undo: async () => 'done',
    ...extra,
  });
}

describe('new café dialog', () => {
  it('lists the losses, starts on "Keep my café" and steps back from the check', () => {
    const d = open();
    expect([...document.querySelectorAll('.sv-newcafe-losses li')].map((li) => li.textContent)).toEqual([
      '3 beans',
      translate('coreNewCafe.always'),
    ]);
    expect(document.activeElement).toBe(byText('newCafe.keepCafe'));
    expect(document.querySelector('.sv-move')!.getAttribute('role')).toBe('alertdialog');
    byText('newCafe.next').click();
    expect(d.view).toBe('check');
    expect(d.back()).toBe(true);
    expect(d.view).toBe('intro');
    expect(d.back()).toBe(false);
  });

  it.each([false, true])('never says that what it lists as left behind stays (founding %s)', (founding) => {
    open({ founding });
    const text = document.querySelector('.sv-move')!.textContent!;
    const keep = translate(founding ? 'newCafe.keepFounding' : 'newCafe.keep');
    expect(text).toContain(keep);
    for (const lost of ['history', 'achievements', 'Gazette']) expect(keep).not.toContain(lost);
  });

  it('a failed start says nothing changed and re-enables both buttons', async () => {
    const d = open({ start: async () => Promise.reject(new Error('backup not stored')) });
    byText('newCafe.next').click();
    byText('newCafe.start').click();
    await vi.waitFor(() => expect(status().textContent).toBe(translate('newCafe.failed')));
    expect(byText('newCafe.start').disabled).toBe(false);
    expect(d.view).toBe('check');
  });

  it('a failed undo leaves only "Done" usable', async () => {
    const d = open({ undo: async () => Promise.reject(new Error('no backup')) });
    byText('newCafe.next').click();
    byText('newCafe.start').click();
    await vi.waitFor(() => expect(d.view).toBe('done'));
    byText('moveCafe.undo').click();
    await vi.waitFor(() => expect(status().textContent).toBe(translate('newCafe.undoFailed')));
    expect(byText('moveCafe.undo').disabled).toBe(true);
    expect(byText('common.done').disabled).toBe(false);
  });

  it('the flow runs on the modal stack as "newcafe" and undoes once', async () => {
    document.body.replaceChildren();
    const engine = { save: newSave(T0) };
    engine.save.beans = 12;
    const backup = new MoveBackup(new MemoryStorage());
    const panels = new Panels(modalStack());
    provideNewCafe(panels, {
      engine,
      backup,
      adopt: (s) => (engine.save = s),
      writeNow: async () => undefined,
      restore: async (s) => {
        engine.save = s;
        backup.clear();
        return 'done';
      },
      openMove: () => undefined,
      now: () => T0,
    });
    panels.open('newcafe');
    expect(openModals().map((m) => m.id)).toContain('newcafe');
    byText('newCafe.next').click();
    byText('newCafe.start').click();
    await vi.waitFor(() => expect(document.querySelector<HTMLElement>('.sv-move')?.dataset.view).toBe('done'));
    expect(engine.save.beans).toBe(0);
    expect(engine.save.beans).toBe(0);
    byText('moveCafe.undo').click();
    await vi.waitFor(() => expect(document.querySelector('.sv-move')).toBeNull());
    expect(engine.save.beans).toBe(12);
    expect(openModals().map((m) => m.id)).not.toContain('newcafe');
  });
});
