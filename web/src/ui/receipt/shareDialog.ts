// The share dialog around a picture (receipt card or gazette): the picture at
// whole device pixels per grid pixel, and copy, save and share actions. The
// PNG is encoded once, as the dialog opens; copying hands the clipboard that
// pending encoding inside the click, because some web views keep the gesture
// only until the first await.
import { translate } from '../../core/i18n';
import { ensureStyle, focusQuietly, make, makeButton } from '../dom';
import { shareActions, type ShareAction, type ShareHooks } from './shareActions';
import type { Picture } from './pictureArt';

export interface ShareDialogOptions {
  host: HTMLElement;
  card: Picture;
  grid: { w: number; h: number };
  filename: string;
  alt: string;
  title: string;
  closeLabel: string;
  shareTitle: string;
  onClose: () => void;
  onShown?: () => void;
  actions?: readonly ShareAction[];
  hooks?: ShareHooks;
}

const SHARE_CSS = `
.sv-share-wrap { position: fixed; inset: 0; z-index: 60; display: flex; align-items: center; justify-content: center;
  background: rgba(20, 14, 16, 0.55); }
.sv-share { position: relative; box-sizing: border-box; max-width: calc(100vw - 16px); max-height: calc(100vh - 16px); overflow: auto;
  display: flex; flex-direction: column; align-items: center; gap: 8px; padding: 10px 12px 12px; background: var(--surface);
  color: var(--on-surface); border: 2px solid var(--outline); box-shadow: 2px 2px 0 var(--outline); outline: none;
  font: 600 12px/1.35 var(--font-body); }
.sv-share__title { margin: 0 28px 0 0; align-self: flex-start; font: 600 18px/1.1 var(--font-pixel); }
.sv-share__x { position: absolute; top: 4px; right: 4px; min-width: 28px; min-height: 28px; border: 2px solid var(--outline);
  background: var(--surface-alt); color: var(--on-surface); font: 600 14px/1 var(--font-body); cursor: pointer; }
.sv-share__img { display: block; image-rendering: pixelated; border: 2px solid var(--outline); }
.sv-share__actions { display: flex; gap: 8px; flex-wrap: wrap; justify-content: center; }
.sv-share__btn { min-height: 30px; padding: 2px 12px; border: 2px solid var(--outline); background: var(--primary); color: var(--on-primary);
  font: 500 16px/1 var(--font-pixel); cursor: pointer; }
.sv-share__btn:disabled { opacity: 0.6; cursor: progress; }
.sv-share__btn:focus-visible, .sv-share__x:focus-visible { outline: 2px solid var(--focus-ring); outline-offset: 1px; }
.sv-share__status { min-height: 1.35em; margin: 0; text-align: center; color: var(--on-surface-muted); }
@media (pointer: coarse) { .sv-share__btn, .sv-share__x { min-height: 44px; } }
`;

const LABEL: Record<ShareAction, string> = { copy: 'receiptShare.copy', save: 'receiptShare.save', share: 'receiptShare.share' };
const FAIL: Record<ShareAction, string> = {
  copy: 'receiptShare.failCopy',
  save: 'receiptShare.failSave',
  share: 'receiptShare.failShare',
};

/** The PNG of a canvas; rejects with "toBlob failed" when the encoder gives nothing. */
function encodePng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    try {
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('toBlob failed'))), 'image/png');
    } catch (err) {
      reject(err instanceof Error ? err : new Error('toBlob failed'));
    }
  });
}

async function blobToBase64(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

/** Page pixels of the picture: whole device pixels per grid pixel when that fits, else a fraction. */
export function pictureSize(
  grid: { w: number; h: number },
  win: { innerWidth: number; innerHeight: number; devicePixelRatio: number },
  hasActions: boolean,
): { w: number; h: number } {
  const dpr = win.devicePixelRatio > 0 ? win.devicePixelRatio : 1;
  const availW = Math.min(win.innerWidth - 36, 540);
  const availH = win.innerHeight - (44 + (hasActions ? 52 : 0) + 26 + 32 + 20) - 16;
  const k = Math.floor(Math.min((availW * dpr) / grid.w, (availH * dpr) / grid.h));
  if (k >= 1) return { w: (grid.w * k) / dpr, h: (grid.h * k) / dpr };
  const f = Math.max(0.1, Math.min(availW / grid.w, availH / grid.h));
  return { w: Math.floor(grid.w * f), h: Math.floor(grid.h * f) };
}

function failText(action: ShareAction, shown: readonly ShareAction[]): string {
  const other = shown.find((a) => a !== action);
  const fail = translate(FAIL[action]);
  if (!other) return fail;
  return translate('receiptShare.failTry', {
    fail,
    other: translate(other === 'share' ? 'receiptShare.shareTry' : LABEL[other]),
  });
}

export function openShareDialog(o: ShareDialogOptions): () => void {
  const doc = o.host.ownerDocument;
  const win = doc.defaultView!;
  ensureStyle(doc, 'sv-share-style', SHARE_CSS);
  const hooks = o.hooks ?? {};
  const pending = encodePng(o.card.full);
  // The rejection is reported by the action that awaits it.
  pending.catch(() => undefined);
  const actions = o.actions ?? shareActions(hooks);
  const returnTo = doc.activeElement instanceof win.HTMLElement ? doc.activeElement : null;
  let objectUrl: string | null = null;

  const wrap = make(doc, 'div', 'sv-share-wrap');
  wrap.setAttribute('data-hit-solid', '');
  const box = make(doc, 'section', 'sv-share');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  box.setAttribute('aria-labelledby', 'sv-share-title');
  box.tabIndex = -1;
  const title = make(doc, 'h2', 'sv-share__title', o.title);
  title.id = 'sv-share-title';
  const x = makeButton(doc, 'sv-share__x', '✕');
  x.setAttribute('aria-label', o.closeLabel);
  const img = make(doc, 'img', 'sv-share__img');
  img.alt = o.alt;
  img.width = o.grid.w;
  img.height = o.grid.h;
  img.src = o.card.base.toDataURL('image/png');
  const status = make(doc, 'p', 'sv-share__status');
  status.setAttribute('role', 'status');
  status.setAttribute('aria-live', 'polite');
  const buttons = make(doc, 'div', 'sv-share__actions');
  box.append(title, x, img);
  if (actions.length > 0) box.append(buttons);
  box.append(status);
  wrap.append(box);

  const report = (text: string) => {
    status.textContent = text;
  };
  if (actions.length === 0) report(translate(hooks.inApp ? 'receiptShare.screenshotApp' : 'receiptShare.pressHold'));
  else report(translate('receiptShare.privacy'));

  const run = async (action: ShareAction, button: HTMLButtonElement, body: () => Promise<string | null>) => {
    button.disabled = true;
    try {
      const said = await body();
      if (said !== null) report(said);
    } catch (err) {
      console.error(`[share] ${action} failed`, err);
      report(failText(action, actions));
    } finally {
      button.disabled = false;
    }
  };

  const copy = (): Promise<string | null> => {
    // Called inside the click: the clipboard gets the pending encoding itself.
    const write = win.navigator.clipboard.write([new ClipboardItem({ 'image/png': pending })]);
    return write.then(() => translate('receiptShare.copied'));
  };
  const save = async (): Promise<string | null> => {
    const blob = await pending;
    if (hooks.savePicture) {
      const written = await hooks.savePicture(o.filename, await blobToBase64(blob));
      if (typeof written !== 'string' || written === '') throw new Error('no file name answered');
      return translate('receiptShare.saved', { filename: written });
    }
    if (objectUrl) URL.revokeObjectURL(objectUrl);
    objectUrl = URL.createObjectURL(blob);
    const a = make(doc, 'a');
    a.href = objectUrl;
    a.download = o.filename;
    a.click();
    return translate('receiptShare.saved', { filename: o.filename });
  };
  const share = async (): Promise<string | null> => {
    const blob = await pending;
    if (hooks.phoneShare) {
      if (!(await hooks.phoneShare(await blobToBase64(blob)))) throw new Error('the app did not take the picture');
      return translate('receiptShare.shared');
    }
    try {
      await win.navigator.share({ files: [new File([blob], o.filename, { type: 'image/png' })], title: o.shareTitle });
    } catch (err) {
      if (err instanceof Error && err.name === 'AbortError') return null;
      throw err;
    }
    return translate('receiptShare.shared');
  };
  const bodies: Record<ShareAction, () => Promise<string | null>> = { copy, save, share };
  for (const action of actions) {
    const b = makeButton(doc, 'sv-share__btn', translate(LABEL[action]));
    b.dataset.action = action;
    b.addEventListener('click', () => {
      if (b.disabled) return;
      let body: Promise<string | null>;
      try {
        body = bodies[action]();
      } catch (err) {
        body = Promise.reject(err);
      }
      void run(action, b, () => body);
    });
    buttons.append(b);
  }

  const fit = () => {
    const size = pictureSize(o.grid, win, actions.length > 0);
    img.style.width = `${size.w}px`;
    img.style.height = `${size.h}px`;
  };
  const focusables = () => [...box.querySelectorAll<HTMLButtonElement>('button')].filter((b) => !b.disabled);
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'Tab') return;
    const list = focusables();
    if (list.length === 0) return;
    e.preventDefault();
    const at = list.indexOf(doc.activeElement as HTMLButtonElement);
    const next = e.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : (at + 1) % list.length;
    focusQuietly(list[next]);
  };
  let open = true;
  const remove = () => {
    if (!open) return;
    open = false;
    win.removeEventListener('resize', fit);
    box.removeEventListener('keydown', onKey);
    if (objectUrl) URL.revokeObjectURL(objectUrl);
    objectUrl = null;
    wrap.remove();
  };
  const close = () => {
    if (!open) return;
    remove();
    if (returnTo?.isConnected) focusQuietly(returnTo);
    o.onClose();
  };
  x.addEventListener('click', close);
  wrap.addEventListener('click', (e) => {
    if (e.target === wrap) close();
  });
  box.addEventListener('keydown', onKey);
  win.addEventListener('resize', fit);
  fit();
  o.host.append(wrap);
  focusQuietly(buttons.querySelector('button') ?? x);
  o.onShown?.();
  return remove;
}
