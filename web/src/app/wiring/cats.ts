// The cats on stage: their looks (sheets, portraits, still frames) and who is
// in the room, as the presence director decides, with their cheers, pets,
// play and feeding.
import { translate } from '../../core/i18n';
import { catDisplayName, contentCatalog, isOwnCatId, ownCatArrivalToast } from '../../game/content';
import { PresenceDirector, type ArrivalKind } from '../../game/rules';
import { fnv1a32 } from '../../game/rules/random';
import { CatActor } from '../../stage/catActor';
import type { CatSheet } from '../../stage/catSheet';
import { spriteImageUrls } from '../../stage/catSheets';
import { createOwnCatSheets, framePng, frameRect, sheetImage } from '../../stage/ownCatSheets';
import { catEvents } from '../../stage/catEvents';
import { mulberry32 } from '../../stage/random';
import { outfitSpriteKeys } from '../../game/content/outfitKeys';
import { announcements } from '../../ui/announcer';
import { visitRewardKind } from '../../ui';
import type { CatFrame, Mounted } from '../mountTypes';

export const DIRECTOR_SEED = 5370206;

export const catSeed = (id: string) => (2654435761 ^ fnv1a32(id)) >>> 0;

/**
 * A cat's looks: an own cat's recoloured sheet, its catalogue sheet, else the
 * first; and the portraits and still frames the panels cut from them.
 */
export function wireCatLooks(m: Mounted) {
  const { engine, sheets } = m;
  const sheetByName = new Map(sheets.map((s) => [s.name, s]));
  const ownCats = createOwnCatSheets({ engine, sheetByName });
  ownCats.reconcile();
  engine.on('reset', () => ownCats.reconcile());
  const sheetFor = (id: string): CatSheet | undefined => {
    const own = ownCats.sheetFor(id);
    if (own) return own;
    const def = contentCatalog.cats.find((c) => c.id === id);
    return (def && sheetByName.get(def.sheet)) ?? sheets[0];
  };
  const firstClipFrame = (sheet: CatSheet, clip: string) =>
    frameRect(sheet, sheet.clips.has(clip) || sheet.clips.has('idle') ? clip : ([...sheet.clips.keys()][0] ?? clip), 0);
  const portraits = new Map<string, string>();
  const catPortrait = (id: string): string => {
    if (isOwnCatId(id)) return ownCats.portrait(id);
    const known = portraits.get(id);
    if (known !== undefined) return known;
    const sheet = sheetFor(id);
    const image = sheet ? sheetImage(sheet) : null;
    const url = sheet && image ? framePng(image, firstClipFrame(sheet, 'idle')) : '';
    portraits.set(id, url);
    return url;
  };
  const catFrame = (id: string, clip = 'sit'): CatFrame | null => {
    const sheet = sheetFor(id);
    const rect = sheet ? firstClipFrame(sheet, clip) : null;
    if (!sheet || !rect) return null;
    const image = sheetImage(sheet);
    const src =
      image instanceof HTMLCanvasElement
        ? image.toDataURL('image/png')
        : (spriteImageUrls[`/assets/sprites/${sheet.name}/${sheet.name}.png`] ?? '');
    return { src, x: rect.x, y: rect.y, w: rect.w, h: rect.h };
  };
  return { ownCats, sheetFor, catPortrait, catFrame };
}
export type CatLooks = ReturnType<typeof wireCatLooks>;

/** Who is in the room: the presence director's arrivals and departures as cat actors. */
export function wireCats(m: Mounted, looks: CatLooks, dropHeldBrew: () => void) {
  const { engine, room, stage, options, live, sfx } = m;
  const { sheetFor } = looks;
  const actors = new Map<string, CatActor>();
  // Hearts over a cat that was just met or moved in; a cat not on stage yet
  // gets them when it arrives (unless the game is suspended then).
  const pendingCheers = new Map<string, CheerKind>();
  engine.on('reset', () => {
    dropHeldBrew();
    pendingCheers.clear();
  });
  const schedule = () => {
    if (live.suspended) stage.setAnimating(false);
    else stage.setAnimating(true);
  };
  const nameOf = (id: string) =>
    contentCatalog.cats.find((c) => c.id === id)?.name ?? (engine.save.cats[id]?.name || catDisplayName(id));
  const cheer = (id: string, kind: CheerKind) => {
    room.cheerCat(id, kind === 'newCat' ? 3 : 5, () => {
      actors.get(id)?.say(translate(kind === 'newCat' ? 'mountGame.sayHello' : 'mountGame.sayHomeNow'), 3000);
      if (kind !== 'ownCat') return m.ui().visitCheered(id, kind);
      const name = nameOf(id);
      m.ui().cheer(ownCatArrivalToast(name), { key: `ownCat:${id}`, cue: 'movedIn', say: announcements.ownCat(name) });
    });
  };
  // The codex redraws its picks whenever somebody walks in or out.
  const presenceWatchers = new Set<() => void>();
  const dressOf = (id: string) => {
    const cat = Object.hasOwn(engine.save.cats, id) ? engine.save.cats[id] : undefined;
    return cat ? outfitSpriteKeys(cat.outfit, cat.outfitColors) : {};
  };
  // Outfit changes re-dress the cat on stage.
  engine.on('outfit', ({ catId }) => {
    actors.get(catId)?.setOutfit(dressOf(catId));
    stage.requestRender();
  });
  const changed = () => {
    options.onCatsChanged?.();
    for (const w of [...presenceWatchers]) w();
    schedule();
    stage.requestRender();
  };
  const arrive = (id: string, reason: ArrivalKind) => {
    const sheet = sheetFor(id);
    if (!sheet) return;
    const starter = contentCatalog.cats.find((c) => c.id === id)?.starter === true;
    const initial = reason === 'load' ? (engine.needsFirstRun && starter ? 'sleep' : 'idle') : 'walk';
    const actor = new CatActor(sheet, {
      rng: mulberry32(catSeed(id)),
      minX: 0,
      maxX: room.baseWidth,
      initial,
      id,
      displayName: nameOf(id),
      stage,
    });
    actor.setDebug(live.debug);
    actor.setOutfit(dressOf(id));
    actors.set(id, actor);
    room.addCat(actor, { enter: reason === 'load' ? 'spawn' : 'door' });
    const pending = pendingCheers.get(id);
    if (pending) {
      pendingCheers.delete(id);
      if (reason !== 'load' && !live.suspended) cheer(id, pending);
    }
    changed();
  };
  const depart = (id: string) => {
    const actor = actors.get(id);
    actors.delete(id);
    room.removeCat(id, {
      exit: live.resetting || live.suspended ? undefined : 'door',
      onGone: () => {
        actor?.destroy();
        changed();
      },
    });
    changed();
  };
  const director = new PresenceDirector({ rng: mulberry32(DIRECTOR_SEED), onArrive: arrive, onDepart: depart });
  const syncDirector = () => director.sync(engine.save, engine.now());
  engine.on('visit', (visit) => {
    const kind = visitRewardKind(visit);
    if (kind && actors.has(visit.catId)) {
      if (!live.suspended) cheer(visit.catId, kind);
    } else if (kind) pendingCheers.set(visit.catId, kind);
    if (visit.reason !== 'offline') director.addVisitor(visit.catId, engine.now());
    syncDirector();
  });
  // The stretch nudge.
  engine.on('nudge', () => {
    const present = [...actors.values()];
    const cat = present[Math.floor(Math.random() * present.length)];
    if (!cat) return;
    cat.play('stretch', 2500);
    cat.say(translate('mountGame.sayStretch'), 2500);
    schedule();
  });
  engine.on('reset', () => {
    live.resetting = true;
    director.reset();
    live.resetting = false;
    syncDirector();
  });
  // Pets and play.
  catEvents.on('pet', ({ catId }) => {
    sfx.play('purr');
    engine.pet(catId);
  });
  catEvents.on('play', ({ catId }) => {
    if (engine.playBond(catId)) room.heartCat(catId);
  });
  const feed = () => {
    if (!engine.feed(director.presentIds)) return;
    sfx.play('purr');
    for (const a of actors.values()) a.play('sit', 1600);
    const present = [...actors.values()];
    present[Math.floor(Math.random() * present.length)]?.say(translate('mountGame.sayYum'), 1800);
    stage.requestRender();
  };
  /** A new own cat walks in with hearts, invited ahead of the others. */
  const welcomeOwnCat = (id: string) => {
    pendingCheers.set(id, 'ownCat');
    syncDirector();
    if (director.presentIds.includes(id)) return;
    engine.featureCat(id, { ahead: true });
    syncDirector();
  };
  /** An own cat's new name and coat reach the cat on stage. */
  const restyleOwnCat = (id: string) => {
    const actor = actors.get(id);
    if (actor) {
      actor.displayName = nameOf(id);
      actor.setOutfit(dressOf(id));
    }
    m.ui().refreshHud();
    stage.requestRender();
  };
  const watchPresence = (fn: () => void) => {
    presenceWatchers.add(fn);
    return () => presenceWatchers.delete(fn);
  };
  return { actors, director, syncDirector, schedule, nameOf, feed, sheetFor, welcomeOwnCat, restyleOwnCat, watchPresence };
}
export type Cats = ReturnType<typeof wireCats>;
type CheerKind = 'newCat' | 'movedIn' | 'ownCat';
