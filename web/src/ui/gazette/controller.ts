// The gazette inside the game: opens this week's paper in the share dialog
// and hands the receipt its once-a-week nudge. The engine takes the week
// snapshots the paper compares; opening the paper or offering the nudge
// asks it to, as a page left open over Monday midnight may not have changed
// since.
import { formatNumber, translate } from '../../core/i18n';
import { souvenirById } from '../../game/content/souvenirs';
import { gazetteData, gazetteNudgeDue, markGazetteNudged, markGazetteSeen, type GazetteData } from '../../game/rules/gazette';
import type { GameEngine } from '../../game/rules/engine';
import type { ReadonlySave } from '../../game/save';
import type { CatFrameLookup } from '../receipt/pictureArt';
import type { ShareHooks } from '../receipt/shareActions';
import { openShareDialog } from '../receipt/shareDialog';
import { renderGazette } from './art';
import { GAZETTE_H, GAZETTE_W } from './layout';
import { gazetteAlt, gazetteFileName } from './texts';

export interface GazetteOptions {
  engine: { readonly save: ReadonlySave; update: GameEngine['update']; rollWeek: GameEngine['rollWeek'] };
  nameOf: (catId: string) => string;
  /** Catalogue cat ids in catalogue order. */
  order: readonly string[];
  catFrame: CatFrameLookup;
  /** The room view at scale 1; null or a throw gives the drawn scene. */
  snapshot: () => HTMLCanvasElement | null;
  now?: () => number;
  hooks?: ShareHooks;
}

export interface GazetteNudge {
  text: string;
  onOpen: () => void;
}

export interface GazetteController {
  data(): GazetteData;
  open(host: HTMLElement, onClose: () => void): () => void;
  takeNudge(onOpen: () => void): GazetteNudge | null;
}

/** Residents by catalogue position (own cats, outside the catalogue, first), the cat of the week in front. */
function sceneCats(save: ReadonlySave, order: readonly string[], catOfWeek: string | null): string[] {
  const rank = (id: string) => order.indexOf(id);
  const residents = Object.keys(save.cats)
    .filter((id) => save.cats[id]!.status === 'resident' && id !== catOfWeek)
    .sort((a, b) => rank(a) - rank(b));
  return catOfWeek ? [catOfWeek, ...residents] : residents;
}

export function createGazette(o: GazetteOptions): GazetteController {
  const now = o.now ?? (() => Date.now());
  const data = () =>
    gazetteData(o.engine.save, { nameOf: o.nameOf, order: o.order, souvenirName: (id) => souvenirById(id)?.name ?? null }, now());
  const roomPhoto = (): HTMLCanvasElement | null => {
    try {
      const shot = o.snapshot();
      if (!shot) throw new Error('no snapshot');
      return shot;
    } catch (err) {
      console.error('[gazette] room snapshot failed', err);
      return null;
    }
  };
  return {
    data,
    open(host, onClose) {
      o.engine.rollWeek();
      const paper = data();
      const picture = renderGazette(paper, {
        catFrame: o.catFrame,
        photo: roomPhoto(),
        sceneCats: sceneCats(o.engine.save, o.order, paper.catOfWeek?.id ?? null),
      });
      return openShareDialog({
        host,
        card: picture,
        grid: { w: GAZETTE_W, h: GAZETTE_H },
        filename: gazetteFileName(paper),
        alt: gazetteAlt(paper),
        title: translate('gazettePaper.title', { issue: paper.issue }),
        closeLabel: translate('gazettePaper.close'),
        shareTitle: translate('gazettePaper.shareTitle'),
        onClose,
        onShown: () => o.engine.update((save) => markGazetteSeen(save, paper.week.key)),
        hooks: o.hooks,
      });
    },
    takeNudge(onOpen) {
      o.engine.rollWeek();
      if (!gazetteNudgeDue(o.engine.save, now())) return null;
      o.engine.update((save) => markGazetteNudged(save, now()));
      return { text: translate('gazetteUi.nudge', { issue: formatNumber(data().issue) }), onOpen };
    },
  };
}
