// The receipt, the receipt card and the gazette inside the mount: the receipt
// dialog, the one share dialog for cards and the gazette, today's card and the
// paper link of the history panel, and what collecting does beyond the engine.
import { contentCatalog } from '../../game/content';
import { isOwnCatId } from '../../game/content/coats';
import type { GameEngine } from '../../game/rules/engine';
import type { PresenceDirector } from '../../game/rules';
import type { DeepReadonly, PendingReceipt } from '../../game/save';
import type { CatSheet } from '../../stage/catSheet';
import { createGazette, type GazetteController } from '../../ui/gazette/controller';
import { gazetteLink, type GazetteLink } from '../../ui/gazette/texts';
import {
  receiptCardForDay,
  receiptCardFromReceipt,
  residentOrder,
  type CardSources,
  type ReceiptCard,
} from '../../ui/receipt/card';
import type { CatFrame } from '../../ui/receipt/pictureArt';
import { openReceiptDialog, type SouvenirRow } from '../../ui/receipt/receiptDialog';
import { openReceiptShare } from '../../ui/receipt/receiptShare';
import type { ShareHooks } from '../../ui/receipt/shareActions';
import { androidBridge, isAndroidHost } from '../external';
import { inDesktopShell, savePicture } from '../hostBridge';
import type { Closable, PanelArgs, Panels } from './panels';

/** The errands display's part in the receipt (its souvenir rows, and being told they were collected). */
export interface ReceiptErrands {
  receiptRows(): SouvenirRow[];
  collected(): void;
}

export interface PictureWiringOptions {
  host: HTMLElement;
  engine: GameEngine;
  /** Where the share dialog opens. */
  panels: Panels;
  /** Catalogue name (visitors are always catalogue cats). */
  nameOf: (catId: string) => string;
  sheetFor: (catId: string) => CatSheet | undefined;
  snapshot: () => HTMLCanvasElement | null;
  director: PresenceDirector;
  syncDirector: () => void;
  regularLine?: () => string | null;
  seasonLine?: () => string | null;
  /** Left out until the errands display is there. */
  errands?: () => ReceiptErrands | null;
}

export interface PictureWiring {
  receipt(o: { receipt: DeepReadonly<PendingReceipt>; onCollect: () => void; onClose: () => void }): Closable;
  shareToday(): void;
  paper(): GazetteLink;
  gazette: GazetteController;
}

/** The first frame of a clip ("sit", else "idle", else the first) of a sheet, as a drawable cut-out. */
export function clipFrame(sheet: CatSheet | undefined, clip = 'sit'): CatFrame | null {
  if (!sheet) return null;
  const c = sheet.clips.get(clip) ?? sheet.clips.get('idle') ?? sheet.clips.values().next().value;
  const tex = c?.textures[0];
  const src = tex?.source.resource as CanvasImageSource | undefined;
  if (!tex || !src) return null;
  return { src, x: tex.frame.x, y: tex.frame.y, w: tex.frame.width, h: tex.frame.height };
}

export function shareHooks(): ShareHooks {
  const bridge = androidBridge();
  const share = bridge?.shareImage;
  return {
    ...(inDesktopShell() ? { savePicture } : {}),
    ...(typeof share === 'function' ? { phoneShare: (png: string) => share.call(bridge, png) === true } : {}),
    inApp: isAndroidHost(),
  };
}

export function wirePictures(o: PictureWiringOptions): PictureWiring {
  const { engine } = o;
  const savedName = (id: string) => engine.save.cats[id]?.name || o.nameOf(id);
  const catFrame = (id: string) => clipFrame(o.sheetFor(id));
  const cardSources = (): CardSources => ({
    nameOf: savedName,
    residents: residentOrder(engine.save.cats, contentCatalog.cats, isOwnCatId),
  });
  const gazette = createGazette({
    engine,
    nameOf: savedName,
    order: contentCatalog.cats.map((c) => c.id),
    catFrame,
    snapshot: o.snapshot,
    now: () => engine.now(),
    hooks: shareHooks(),
  });

  // One share dialog at a time; a picture that cannot be drawn leaves nothing open.
  o.panels.provide('share', (args) => {
    try {
      const close =
        'card' in args
          ? openReceiptShare({ host: o.host, data: args.card, catFrame, onClose: args.onClose, hooks: shareHooks() })
          : gazette.open(o.host, args.onClose);
      return { close };
    } catch (err) {
      console.error('card' in args ? '[share] picture failed' : '[gazette] picture failed', err);
      args.onClose();
      return { close: () => {} };
    }
  });
  const share = (args: PanelArgs<'share'>): void => void o.panels.reopen('share', args);
  const shareCard = (card: ReceiptCard) => share({ card });
  const openGazette = () => share({ gazette: true });

  // What a receipt collects beyond the engine: the errands display hears of
  // it, and the cats that came while the player was away stay in the room.
  let awayAtOpen: string[] = [];
  engine.on('collect', () => {
    o.errands?.()?.collected();
    const now = engine.now();
    for (const id of awayAtOpen) if (engine.save.cats[id]?.status !== 'resident') o.director.addVisitor(id, now);
    awayAtOpen = [];
    o.syncDirector();
  });

  return {
    gazette,
    receipt({ receipt, onCollect }) {
      // Collecting empties the engine's list before its event: read it now.
      awayAtOpen = [...engine.offlineVisitors];
      const residents = cardSources().residents;
      const starter = contentCatalog.cats.find((c) => c.starter && engine.save.cats[c.id]?.status === 'resident');
      const hostCatId = starter?.id ?? contentCatalog.cats.find((c) => engine.save.cats[c.id]?.status === 'resident')?.id;
      const close = openReceiptDialog({
        host: o.host,
        receipt,
        nameOf: o.nameOf,
        offlineVisitors: awayAtOpen,
        hostCat: hostCatId ? o.nameOf(hostCatId) : null,
        regularLine: o.regularLine?.() ?? null,
        seasonLine: o.seasonLine?.() ?? null,
        onCollect,
        onShare: () => shareCard(receiptCardFromReceipt(receipt, { nameOf: savedName, residents }, engine.now())),
        gazette: gazette.takeNudge(openGazette),
        souvenirs: o.errands?.()?.receiptRows() ?? null,
      });
      // Leaving the receipt by Escape, the back key or the scrim collects it too.
      return {
        close,
        leave: () => {
          onCollect();
          close();
        },
      };
    },
    shareToday() {
      const save = engine.save;
      shareCard(receiptCardForDay(save.transactions, engine.now(), save.progress.ledger, cardSources()));
    },
    paper: () => gazetteLink(gazette.data(), openGazette),
  };
}
