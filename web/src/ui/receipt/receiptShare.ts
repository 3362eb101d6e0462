// The share dialog for a receipt card.
import { translate } from '../../core/i18n';
import { CARD_H, CARD_W, receiptCardAlt, receiptCardFileName, type ReceiptCard } from './card';
import { renderReceiptCard } from './cardArt';
import type { CatFrameLookup } from './pictureArt';
import type { ShareAction, ShareHooks } from './shareActions';
import { openShareDialog } from './shareDialog';

export interface ReceiptShareOptions {
  host: HTMLElement;
  data: ReceiptCard;
  catFrame: CatFrameLookup;
  onClose: () => void;
  actions?: readonly ShareAction[];
  hooks?: ShareHooks;
}

/** Throws "2D canvas unavailable" when the card cannot be drawn. */
export function openReceiptShare(o: ReceiptShareOptions): () => void {
  return openShareDialog({
    host: o.host,
    card: renderReceiptCard(o.data, o.catFrame),
    grid: { w: CARD_W, h: CARD_H },
    filename: receiptCardFileName(o.data),
    alt: receiptCardAlt(o.data),
    title: translate('receiptShare.title'),
    closeLabel: translate('receiptShare.close'),
    shareTitle: translate('receiptShare.shareTitle'),
    onClose: o.onClose,
    actions: o.actions,
    hooks: o.hooks,
  });
}
