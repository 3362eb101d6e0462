// Getting a code out of the dialog: the clipboard (with the page's copy
// command as the fallback) and a file download.

/** Clipboard, then the page's copy command on the field, then on a hidden field. */
export async function copyText(text: string, field?: HTMLTextAreaElement | HTMLInputElement | null): Promise<boolean> {
  const clip = globalThis.navigator?.clipboard;
  if (clip && typeof clip.writeText === 'function') {
    const ok = await Promise.race([
      clip.writeText(text).then(
        () => true,
        () => false,
      ),
      new Promise<boolean>((r) => setTimeout(() => r(false), 1_500)),
    ]);
    if (ok) return true;
  }
  const doc = globalThis.document;
  if (!doc) return false;
  const exec = (target: HTMLTextAreaElement | HTMLInputElement): boolean => {
    try {
      target.focus({ preventScroll: true });
      target.select();
      return doc.execCommand('copy');
    } catch {
      return false;
    }
  };
  if (field && field.value === text && exec(field)) return true;
  const temp = doc.createElement('textarea');
  temp.value = text;
  temp.readOnly = true;
  temp.setAttribute('aria-hidden', 'true');
  temp.style.cssText = 'position:fixed;top:0;left:0;width:1px;height:1px;opacity:0;pointer-events:none';
  doc.body.append(temp);
  try {
    return exec(temp);
  } finally {
    temp.remove();
  }
}

/** Offers text as a download through a temporary link. */
export function downloadText(name: string, text: string): void {
  const doc = document;
  const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  const a = doc.createElement('a');
  a.href = url;
  a.download = name;
  a.style.display = 'none';
  doc.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 2_000);
}
