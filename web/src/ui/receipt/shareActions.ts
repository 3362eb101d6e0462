// Which ways of keeping a picture the page offers: copy to the clipboard,
// save a PNG and the system (or phone host's) share, in display order.

export type ShareAction = 'copy' | 'save' | 'share';

/** What the page around the dialog brings: the host's saver, the phone host's share. */
export interface ShareHooks {
  /** Writes the PNG (Base64) where the desktop host keeps pictures; answers the name written. */
  savePicture?: (name: string, base64: string) => Promise<string>;
  /** The phone host's share of a PNG in Base64; false when it did not take it. */
  phoneShare?: (base64: string) => boolean | Promise<boolean>;
  /** The page runs inside the phone host. */
  inApp?: boolean;
}

export interface ShareProbe {
  canCopy: boolean;
  canDownload: boolean;
  canShareFiles: boolean;
  coarse: boolean;
}

function canCopy(win: Window): boolean {
  const item = (win as unknown as { ClipboardItem?: { supports?: (type: string) => boolean } }).ClipboardItem;
  if (item === undefined || item === null) return false;
  if (typeof win.navigator.clipboard?.write !== 'function') return false;
  let png = true;
  try {
    if (typeof item.supports === 'function') png = item.supports('image/png');
  } catch {
    png = true;
  }
  return png && win.isSecureContext === true;
}

function canShareFiles(win: Window): boolean {
  const nav = win.navigator;
  if (typeof nav.canShare !== 'function' || typeof nav.share !== 'function') return false;
  try {
    return nav.canShare({ files: [new File([new Uint8Array(1)], 'probe.png', { type: 'image/png' })] });
  } catch {
    return false;
  }
}

export function probeShare(win: Window = window): ShareProbe {
  let coarse = false;
  try {
    coarse = typeof win.matchMedia === 'function' && win.matchMedia('(pointer: coarse)').matches;
  } catch {
    coarse = false;
  }
  return {
    canCopy: canCopy(win),
    canDownload: 'download' in win.document.createElement('a'),
    canShareFiles: canShareFiles(win),
    coarse,
  };
}

/**
 * The actions in display order: share first on coarse pointers, then copy,
 * then save, then share on fine pointers. Under a host that saves pictures
 * itself, saving never falls back to a download link.
 */
export function shareActions(hooks: ShareHooks = {}, probe: ShareProbe = probeShare()): ShareAction[] {
  const inApp = hooks.inApp === true;
  const save = !inApp && (hooks.savePicture !== undefined || probe.canDownload);
  const share = (probe.canShareFiles || hooks.phoneShare !== undefined) && (probe.coarse || !save);
  const out: ShareAction[] = [];
  if (share && probe.coarse) out.push('share');
  if (probe.canCopy) out.push('copy');
  if (save) out.push('save');
  if (share && !probe.coarse) out.push('share');
  return out;
}
