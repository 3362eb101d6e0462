// What every view of the move dialog works with: the frame, the options, the
// flow, and the few blocks the views are built from.
import { translate } from '../../../core/i18n';
import { cafeSummaryRows, type CafeCodeResult, type CafeSummary } from '../../../game/persistence/cafeCode';
import type { TransferService } from '../../../game/persistence/shortCode';
import { el } from '../../dom';
import type { DialogFrame } from '../dialogFrame';
import type { MoveFlow, MoveInitialView, MoveView } from './flow';

export interface MoveDialogOptions {
  host: HTMLElement;
  initial?: MoveInitialView | string;
  prefill?: string;
  currentSummary: () => CafeSummary;
  encode: () => Promise<string>;
  encodeFull?: () => Promise<string>;
  decode: (text: string) => Promise<CafeCodeResult>;
  replace: (text: string) => Promise<'done' | 'reload'>;
  undo: (() => Promise<'done' | 'reload'>) | null;
  canSaveFile: boolean;
  /** Keeps the file where the host decides and answers its path; without it the file is offered as a download. */
  saveFile?: (name: string, text: string) => Promise<string>;
  canOpenFile: boolean;
  /** Whether the host is a Steam build (Steam answered true): only then does the dialog speak of Steam. */
  steam?: boolean;
  transfer?: TransferService | null;
  onClose?: () => void;
  /** For tests: the clock of the short-code countdown. */
  now?: () => number;
}

export const MAX_CODE_FILE_BYTES = 2_000_000;
export const FULL_CODE_LIMIT = 60_000;

export interface MoveViewContext {
  doc: Document;
  frame: DialogFrame;
  options: MoveDialogOptions;
  transfer: TransferService | null;
  now: () => number;
  flow: MoveFlow;
  show(next: MoveView): void;
  close(): void;
}

/** A paragraph appended to the body. */
export function para(ctx: MoveViewContext, text: string, className = ''): HTMLParagraphElement {
  const p = el(ctx.doc, 'p', { className, text });
  ctx.frame.body.append(p);
  return p;
}

/** Buttons one above the other. */
export function stack(ctx: MoveViewContext, ...buttons: HTMLButtonElement[]): void {
  const box = el(ctx.doc, 'div', { className: 'sv-move-stack' });
  box.append(...buttons);
  ctx.frame.body.append(box);
}

/** Buttons side by side. */
export function row(ctx: MoveViewContext, ...buttons: HTMLElement[]): void {
  const box = el(ctx.doc, 'div', { className: 'sv-move-row' });
  box.append(...buttons);
  ctx.frame.body.append(box);
}

export function summaryCard(doc: Document, title: string, summary: CafeSummary, arrivingCard: boolean): HTMLElement {
  const card = el(doc, 'section', { className: `sv-move-card${arrivingCard ? ' sv-arriving' : ''}` });
  card.append(el(doc, 'h3', { text: title }));
  const dl = el(doc, 'dl');
  for (const r of cafeSummaryRows(summary)) dl.append(el(doc, 'dt', { text: r.label }), el(doc, 'dd', { text: r.value }));
  card.append(dl);
  if (summary.founding) card.append(el(doc, 'span', { className: 'sv-move-badge', text: translate('moveCafe.foundingBadge') }));
  return card;
}
