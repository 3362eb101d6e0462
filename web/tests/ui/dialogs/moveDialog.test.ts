// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../../../src/core/i18n';
import { newSave } from '../../../src/game/save';
import { cafeSummary, decodeCafeCode, encodeCafeCode, type CafeCodeResult } from '../../../src/game/persistence/cafeCode';
import { openMoveDialog, type MoveDialogOptions } from '../../../src/ui/dialogs/moveDialog';
import { transferService } from '../../../src/storage/transfer';

const T0 = Date.UTC(2026, 0, 1);
const flush = () => new Promise((r) => setTimeout(r, 0));

function open(extra: Partial<MoveDialogOptions> = {}) {
  document.body.replaceChildren();
  const opener = document.createElement('button');
  document.body.append(opener);
  opener.focus();
  const onClose = vi.fn();
  const options: MoveDialogOptions = {
    host: document.body,
    currentSummary: () => cafeSummary(newSave(T0)),
    encode: () => encodeCafeCode(newSave(T0)),
    decode: (text) => decodeCafeCode(text, T0),
    replace: async () => 'done',
    undo: null,
    canSaveFile: false,
    canOpenFile: false,
    onClose,
    ...extra,
  };
  const handle = openMoveDialog(options);
  const buttonByText = (key: string) =>
    [...document.querySelectorAll<HTMLButtonElement>('.sv-move button')].find((b) => b.textContent === translate(key))!;
  const status = () => document.querySelector('.sv-move-status')!;
  const field = () => document.querySelector<HTMLTextAreaElement>('.sv-move textarea')!;
  return { handle, onClose, opener, buttonByText, status, field };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('move dialog', () => {
  it('walks home → import → confirm and back, keeping the code; home has no back step', async () => {
    const code = await encodeCafeCode(newSave(T0));
    const d = open();
    expect(d.handle.view).toBe('home');
    expect(d.handle.back()).toBe(false);
    d.buttonByText('moveCafe.importBtn').click();
    expect(d.handle.view).toBe('import');
    d.field().value = code;
    d.buttonByText('moveCafe.checkCode').click();
    await vi.waitFor(() => expect(d.handle.view).toBe('confirm'));
    expect(d.handle.back()).toBe(true);
    expect(d.handle.view).toBe('import');
    expect(d.field().value).toBe(code);
    expect(d.handle.back()).toBe(true);
    expect(d.handle.view).toBe('home');
  });

  it.each([
    [false, false],
    [true, true],
  ])('speaks of moving to Steam only where Steam answered (steam %s)', (steam, shown) => {
    open({ steam, currentSummary: () => ({ ...cafeSummary(newSave(T0)), founding: true }) });
    expect(document.querySelector('.sv-move')!.textContent!.includes('Steam')).toBe(shown);
  });

  it('"Save as file" through the host says where each copy went', async () => {
    const written = ['/home/u/sorvane-cafe-2026-01-01.txt', '/home/u/sorvane-cafe-2026-01-01 (1).txt'];
    const saveFile = vi.fn(async () => written[saveFile.mock.calls.length - 1]!);
    const d = open({ initial: 'export', canSaveFile: true, saveFile, now: () => T0 });
    const save = d.buttonByText('moveCafe.saveFile');
    await vi.waitFor(() => expect(save.disabled).toBe(false));
    for (const path of written) {
      save.click();
      await vi.waitFor(() => expect(d.status().textContent).toBe(translate('moveCafe.saved', { name: path })));
    }
    expect(saveFile).toHaveBeenCalledWith('sorvane-cafe-2026-01-01.txt', expect.stringMatching(/^Sorvane café code\./));
  });

  it('shows the reader’s message for a bad code and the prefill is checked at once', async () => {
    const d = open({ initial: 'import', prefill: 'SRVN3-AAAAAAAAAAAAAAAA' });
    await vi.waitFor(() => expect(d.status().textContent).toBe(translate('saveCode.errNewerCode')));
    expect(d.status().getAttribute('role')).toBe('alert');
  });

  it('refuses a malformed short code without asking the service', async () => {
    const request = vi.fn();
    const d = open({ initial: 'import', transfer: transferService({ base: 'https://sorvane.app', request }) });
    d.field().value = 'K7Q-M2';
    d.buttonByText('moveCafe.checkCode').click();
    await flush();
    expect(d.status().textContent).toBe(translate('moveCafe.shortInvalid'));
    expect(request).not.toHaveBeenCalled();
  });

  it('drops a short code that arrives after the view was left; a running check holds the view', async () => {
    let answer: (r: Response) => void = () => undefined;
    const request = vi.fn(() => new Promise<Response>((r) => (answer = r)));
    const d = open({ initial: 'export', transfer: transferService({ base: 'https://sorvane.app', request }) });
    await vi.waitFor(() => expect(request).toHaveBeenCalled());
    expect(d.handle.back()).toBe(true);
    answer(new Response(JSON.stringify({ code: 'K7QM2P', expiresIn: 900 })));
    await flush();
    expect(d.handle.view).toBe('home');
    expect(document.querySelector('.sv-move-short')).toBeNull();

    let finish: (r: CafeCodeResult) => void = () => undefined;
    const c = open({ initial: 'import', decode: () => new Promise((r) => (finish = r)) });
    c.field().value = 'SRVN2-whatever-it-is';
    c.buttonByText('moveCafe.checkCode').click();
    await flush();
    expect(c.handle.back()).toBe(true);
    c.handle.close();
    expect(c.handle.view).toBe('import');
    finish(await decodeCafeCode(await encodeCafeCode(newSave(T0)), T0));
    await vi.waitFor(() => expect(c.handle.view).toBe('confirm'));
  });

  it('cannot be closed while the replace runs; afterwards closes, returns focus and reports', async () => {
    let done: (v: 'done') => void = () => undefined;
    const d = open({
      initial: 'import',
      prefill: await encodeCafeCode(newSave(T0)),
      replace: () => new Promise((r) => (done = r)),
    });
    await vi.waitFor(() => expect(d.handle.view).toBe('confirm'));
    d.buttonByText('moveCafe.replace').click();
    d.handle.close();
    expect(d.handle.back()).toBe(true);
    expect(document.querySelector('.sv-move')).not.toBeNull();
    done('done');
    await vi.waitFor(() => expect(d.handle.view).toBe('moved'));
    d.handle.close();
    expect(document.querySelector('.sv-move')).toBeNull();
    expect(document.activeElement).toBe(d.opener);
    expect(d.onClose).toHaveBeenCalledOnce();
  });

  it('a failed replace says nothing changed and lets the player try again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const d = open({
      initial: 'import',
      prefill: await encodeCafeCode(newSave(T0)),
      replace: async () => Promise.reject(new Error('x')),
    });
    await vi.waitFor(() => expect(d.handle.view).toBe('confirm'));
    d.buttonByText('moveCafe.replace').click();
    await vi.waitFor(() => expect(d.status().textContent).toBe(translate('moveCafe.replaceFailed')));
    expect(d.buttonByText('moveCafe.replace').disabled).toBe(false);
  });

  it('counts a short code down and shows it expired', async () => {
    let now = 1_000_000;
    const request = vi.fn(async () => new Response(JSON.stringify({ code: 'k7qm2p', expiresIn: 2 })));
    const d = open({ initial: 'export', transfer: transferService({ base: 'https://sorvane.app', request }), now: () => now });
    const short = () => document.querySelector('.sv-move-short')!;
    await vi.waitFor(() => expect(short().textContent).toBe('K7Q-M2P'));
    expect(short().getAttribute('aria-label')).toBe(`${translate('moveCafe.shortLabel')}: K 7 Q , M 2 P`);
    expect(document.querySelector('.sv-move-short + p')!.textContent).toBe(
      `${translate('moveCafe.shortWorks')} ${translate('moveCafe.shortLeft', { time: '0:02' })}`,
    );
    now += 2_000;
    await vi.waitFor(() => expect(short().classList.contains('sv-expired')).toBe(true), { timeout: 3_000 });
    expect(d.status().textContent).toBe(translate('moveCafe.shortExpired'));
    expect(d.buttonByText('moveCafe.getShort').hidden).toBe(false);
    d.handle.remove();
  });
});
