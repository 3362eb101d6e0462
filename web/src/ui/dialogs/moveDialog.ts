// The move-café dialog: take this café somewhere (short or long code, or a
// file), bring one here (code, short code or file), confirm, and the views
// after a move or an undo. Work started in one view never lands in another.
// The flow lives in `move/flow.ts`; each view renders from its own module.
import { openDialogFrame } from './dialogFrame';
import { renderAfter, renderArrived } from './move/afterMove';
import { renderConfirm } from './move/confirm';
import { MoveFlow, initialView, type MoveView } from './move/flow';
import { renderHome } from './move/home';
import { renderImport } from './move/importCode';
import { renderLongExport } from './move/longExport';
import { renderShortExport } from './move/shortExport';
import type { MoveDialogOptions, MoveViewContext } from './move/view';

export type { MoveInitialView, MoveView } from './move/flow';
export type { MoveDialogOptions } from './move/view';

export interface MoveDialogHandle {
  remove(): void;
  back(): boolean;
  close(): void;
  /** The view shown now. */
  readonly view: MoveView;
}

const RENDER: Record<MoveView, (ctx: MoveViewContext) => void> = {
  home: renderHome,
  shortExport: renderShortExport,
  longExport: renderLongExport,
  import: renderImport,
  confirm: renderConfirm,
  moved: (ctx) => renderAfter(ctx, 'moved'),
  undone: (ctx) => renderAfter(ctx, 'undone'),
  arrived: renderArrived,
};

export function openMoveDialog(options: MoveDialogOptions): MoveDialogHandle {
  const doc = options.host.ownerDocument;
  const now = options.now ?? Date.now;
  const opener = doc.activeElement;
  const flow = new MoveFlow(options.prefill, now);
  const frame = openDialogFrame({ host: options.host, role: 'dialog', onClose: () => close(), onBack: () => void back() });
  const ctx: MoveViewContext = { doc, frame, options, transfer: options.transfer ?? null, now, flow, show, close };

  function show(next: MoveView): void {
    flow.enter(next);
    frame.dialog.dataset.view = next;
    RENDER[next](ctx);
  }

  function remove(): void {
    if (flow.end()) frame.remove();
  }

  function close(): void {
    if (flow.busy || flow.closed) return;
    remove();
    if (opener instanceof doc.defaultView!.HTMLElement && opener.isConnected) opener.focus({ preventScroll: true });
    options.onClose?.();
  }

  function back(): boolean {
    const target = flow.backTarget();
    if (target === null) return false;
    if (target !== 'stay') show(target);
    return true;
  }

  show(initialView(options.initial, ctx.transfer !== null));
  return {
    remove,
    back,
    close,
    get view() {
      return flow.view;
    },
  };
}
