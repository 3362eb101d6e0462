// A welcome-back receipt not yet collected; any damage drops the whole receipt.
import { isCount, isDateText, isNonEmptyText, isOneOf, isRecord, isText, readStrictList } from './values';

export interface ReceiptGift {
  kind: 'beans' | 'decor';
  /** Furniture id of a decor gift. */
  id?: string;
  /** Beans of a beans gift. */
  amount?: number;
}

export interface PendingReceipt {
  fromIso: string;
  toIso: string;
  focusSeconds: number;
  beans: number;
  visitors: string[];
  newCats: string[];
  gifts: ReceiptGift[];
}

const isGiftKind = isOneOf(['beans', 'decor'] as const);
const nonEmpty = (v: unknown): string | undefined => (isNonEmptyText(v) ? v : undefined);

export function readReceiptGift(value: unknown): ReceiptGift | undefined {
  if (!isRecord(value) || !isGiftKind(value.kind)) return undefined;
  const gift: ReceiptGift = { kind: value.kind };
  if (value.id !== undefined) {
    if (!isText(value.id)) return undefined;
    gift.id = value.id;
  }
  if (value.amount !== undefined) {
    if (!isCount(value.amount)) return undefined;
    gift.amount = value.amount;
  }
  return gift;
}

export function readPendingReceipt(value: unknown): PendingReceipt | undefined {
  if (!isRecord(value)) return undefined;
  const { fromIso, toIso, focusSeconds, beans } = value;
  if (!isDateText(fromIso) || !isDateText(toIso) || !isCount(focusSeconds) || !isCount(beans)) return undefined;
  const visitors = readStrictList(value.visitors, nonEmpty);
  const newCats = readStrictList(value.newCats, nonEmpty);
  const gifts = readStrictList(value.gifts, readReceiptGift);
  if (!visitors || !newCats || !gifts) return undefined;
  return { fromIso, toIso, focusSeconds, beans, visitors, newCats, gifts };
}
