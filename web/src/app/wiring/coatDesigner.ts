// Opens the coat designer over the own-cat registry: its preview draws the
// recoloured base sheet, and saving creates or edits the own cat.
import type { Coat } from '../../game/content';
import { defaultCoat } from '../../game/content';
import { frameRect, recolouredSheetCanvas, spritePaletteMap, type OwnCatSheets } from '../../stage/ownCatSheets';
import { MISSING_COLOUR } from '../../stage/palette';
import { createCoatDesigner, type CoatLook } from '../../ui/coatDesigner';

export interface OpenCoatDesignerOptions {
  host: HTMLElement;
  ownCats: OwnCatSheets;
  catId?: string;
  onSaved: (catId: string, isNew: boolean) => void;
  /** The designer closed itself: saved, or cancelled. */
  onDone: (saved: boolean) => void;
}

/** "#" and six lower-case hex digits of a sprite colour; magenta for an unknown name. */
export function paletteCss(name: string): string {
  return `#${(spritePaletteMap.get(name) ?? MISSING_COLOUR).toString(16).padStart(6, '0')}`;
}

/** Opens the designer; answers the way to close it without a word back. */
export function openCoatDesigner(o: OpenCoatDesignerOptions): () => void {
  const existing = o.catId ? o.ownCats.get(o.catId) : undefined;
  const look = (coat: Coat): CoatLook | null => {
    const base = o.ownCats.baseFor(coat);
    const canvas = base ? recolouredSheetCanvas(base, coat) : null;
    if (!base || !canvas) return null;
    return { canvas, frame: (clip, index) => frameRect(base, clip, index) };
  };
  let closed = false;
  const close = (saved: boolean | null): void => {
    if (closed) return;
    closed = true;
    designer.destroy();
    if (saved !== null) o.onDone(saved);
  };
  const designer = createCoatDesigner({
    host: o.host,
    mode: existing ? 'edit' : 'create',
    design: existing?.coat ?? { ...defaultCoat },
    name: existing?.name ?? '',
    look,
    css: paletteCss,
    onSave(coat, name) {
      if (existing) {
        if (!o.ownCats.update(existing.id, coat, name)) return;
        close(true);
        o.onSaved(existing.id, false);
        return;
      }
      const made = o.ownCats.create(coat, name);
      if (!made) return;
      close(true);
      o.onSaved(made.id, true);
    },
    onClose: () => close(false),
  });
  return () => close(null);
}
