// Puts the game on a stage: opens the save, builds the engine, the room with
// its cats, the sounds, toasts and HUD, connects every engine, room and cat
// event to its visible reaction, and hands back a `GameHandle` through which
// the page suspends, debugs and finally starts the game. What is decided here
// is the order and the gates (suspension, blocking dialogs); the rest is wiring.
import { createActivitySource, FocusTracker, SimulatedActivitySource, type ActivitySource } from '../core/activity';
import { setLocale, translate, type LocaleChoice } from '../core/i18n';
import { openSaveBackend } from '../game/persistence/openBackend';
import type { StorageBackend } from '../game/persistence/backends';
import { SaveScheduler } from '../game/persistence/scheduler';
import { catDisplayName, contentCatalog, contentText, describeCoat, isOwnCatId, outfitById, ownCatArrivalToast } from '../game/content';
import {
  foundingOfferOpen,
  GameEngine,
  markFounding,
  PresenceDirector,
  BeanPopThrottle,
  beanPopFeedback,
  mergeBrewEvents,
  roomCapacity,
  type BrewPayload,
  type ArrivalKind,
} from '../game/rules';
import type { SaveData, SaveLoadResult } from '../game/save';
import { CatActor } from '../stage/catActor';
import type { CatSheet } from '../stage/catSheet';
import { loadCatSheets, spriteImageUrls } from '../stage/catSheets';
import { createOwnCatSheets, framePng, frameRect, sheetImage, type OwnCatSheets } from '../stage/ownCatSheets';
import { outfitImageUrl, wornOutfitSpec } from '../stage/outfitLayer';
import { registerBundledOutfitImages } from '../stage/outfitPictures';
import { catEvents } from '../stage/catEvents';
import { mulberry32 } from '../stage/random';
import type { Stage } from '../stage/stage';
import { isAndroidHost, wireSteam } from './external';
import { uiElements } from './hitMask';
import { createStreamGuests } from './standins/guests';
import { openReceiptDialog } from './standins/dialogs';
import { wireInterface } from './wiring/interface';
import { wireRoomLife, type RoomLife } from './wiring/roomLife';
import { wireErrandsUi, type ErrandsUi } from './wiring/errands';
import { openCoatDesigner } from './wiring/coatDesigner';
import { createCodex } from '../ui/codex';
import { announcements } from '../ui/a11y';
import { souvenirIcon } from '../room/textures';
import { visitRewardKind, type HudState } from '../ui';
import { showSaveNotice } from '../ui/saveNotice';
import { createRoom, type IsoRoom } from '../room/room';
import { SfxBank } from './standins/sound';

export const DIRECTOR_SYNC_MS = 2000;
export const FEED_COST = 5;
export const ROOM_SEED = 51838;
export const DIRECTOR_SEED = 5370206;

export interface MountOptions {
  stage: Stage;
  host: HTMLElement;
  activity?: ActivitySource;
  hiddenIsIdle?: boolean;
  simulated?: boolean;
  autoFocus?: boolean;
  streamMode?: boolean;
  desktopNav?: boolean;
  onCatsChanged?: () => void;
  onUiChanged?: () => void;
  onRoomChanged?: () => void;
  onHud?: (state: HudState) => void;
  /** Where the save lives; the page's default choice when left out. */
  backend?: StorageBackend;
}

export interface GameHandle {
  engine: GameEngine;
  director: PresenceDirector;
  scheduler: SaveScheduler;
  backend: StorageBackend;
  /** How the save loaded, so the page can tell when the stored one is protected. */
  loadStatus: SaveLoadResult['status'];
  sim: SimulatedActivitySource | null;
  room: IsoRoom;
  actors: Map<string, CatActor>;
  sheetErrors: string[];
  schedule(): void;
  setSuspended(on: boolean): void;
  setDebug(on: boolean): void;
  uiElements(): Element[];
  resetSave(): Promise<void>;
  hud(): HudState;
  needsAttention(): boolean;
  readonly suspended: boolean;
  togglePanel(name: string): void;
  closeTopPanel(): boolean;
  openBuild(): void;
  closeBuild(): void;
  buildOpen(): boolean;
  openStyle(): void;
  closeStyle(): void;
  styleOpen(): boolean;
  /** The browser focus tracker when it is the activity source, else null. */
  activity: ActivitySource | null;
  /** The strip mounts no music. */
  music: null;
  regular: RoomLife['regular'] | null;
  seasons: RoomLife['seasons'] | null;
  /** The player's own cats and their recoloured sheets. */
  ownCats: OwnCatSheets;
  /** Errands on screen; `receiptRows` and `collected` serve the welcome-back receipt. */
  errands: ErrandsUi;
  sheetForCat(catId: string): CatSheet | undefined;
  /** A cat's portrait as a PNG data address, empty when it cannot be cut. */
  catPortrait(catId: string): string;
  catFrame(catId: string, clip?: string): CatFrame | null;
  setMusicAllowed(on: boolean): void;
  start(): void;
}

export interface CatFrame {
  src: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

/** 32-bit FNV-1a of a text. */
export function fnv1a(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

export const catSeed = (id: string) => (2654435761 ^ fnv1a(id)) >>> 0;

/** Whether the host's back end is keeping a stored save it must not overwrite. */
export function protectsStoredSave(backend: StorageBackend): boolean {
  return (backend as { protectingNewer?: unknown }).protectingNewer === true;
}

export async function mountGame(options: MountOptions): Promise<GameHandle> {
  const { stage, host } = options;

  // 1–2: the save and its scheduler.
  const backend = options.backend ?? (await openSaveBackend());
  const loaded = await backend.load();
  if (loaded.status === 'corrupt' || loaded.error) console.warn(`[save] ${loaded.status}: ${loaded.error ?? ''}`);
  const scheduler = new SaveScheduler(backend);
  scheduler.attachUnload(window, document);

  // 4: the engine; every change asks for a save.
  const engine = new GameEngine({ save: loaded.save });
  engine.on('change', (save) => scheduler.request(save));
  if (loaded.status === 'migrated') scheduler.request(engine.save);

  // 5: the save's own language.
  try {
    await setLocale(engine.save.settings.locale as LocaleChoice);
  } catch (err) {
    console.warn('[mount] locale failed', err);
  }

  // 6: the founding mark while the offer is open.
  const founding = () => {
    if (markFounding(engine.save, foundingOfferOpen())) scheduler.request(engine.save);
  };
  founding();
  engine.on('reset', founding);

  // 7–8: sounds.
  const sfx = new SfxBank();
  const configureSound = () => sfx.configure({ volume: engine.save.settings.volume, muted: engine.save.settings.muted });
  configureSound();
  engine.on('settings', configureSound);
  engine.on('reset', configureSound);
  engine.on('purchase', () => sfx.play('coin'));

  // 10: toasts, moments and the HUD come with the interface wiring (21).
  const uiChanged = () => requestAnimationFrame(() => options.onUiChanged?.());

  // 11: Steam, without waiting.
  void wireSteam(engine);

  // 12: cat sheets and the room.
  const { sheets, errors: sheetErrors } = await loadCatSheets();
  registerBundledOutfitImages();
  const room = await createRoom({ stage, size: engine.save.cafe.size, placed: engine.save.cafe.placed.map((p) => ({ ...p })), rng: mulberry32(ROOM_SEED) });
  if (stage.baseWidth !== room.baseWidth || stage.baseHeight !== room.baseHeight) stage.setBaseSize(room.baseWidth, room.baseHeight);
  stage.requestRender();
  stage.world.addChild(room.view);
  if (engine.save.cafe.theme) room.setTheme(engine.save.cafe.theme);
  engine.on('theme', (style) => room.setTheme(style));

  // 13: a cat's sheet: an own cat's recoloured one, its catalogue sheet, else the first.
  const sheetByName = new Map(sheets.map((s) => [s.name, s]));
  const ownCats = createOwnCatSheets({ engine, sheetByName });
  if (ownCats.reconcile(engine.save)) scheduler.request(engine.save);
  engine.on('reset', (save) => {
    if (ownCats.reconcile(save)) scheduler.request(save);
  });
  const sheetFor = (id: string): CatSheet | undefined => {
    const own = ownCats.sheetFor(id);
    if (own) return own;
    const def = contentCatalog.cats.find((c) => c.id === id);
    return (def && sheetByName.get(def.sheet)) ?? sheets[0];
  };
  const firstClipFrame = (sheet: CatSheet, clip: string) => frameRect(sheet, sheet.clips.has(clip) || sheet.clips.has('idle') ? clip : ([...sheet.clips.keys()][0] ?? clip), 0);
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
    const src = image instanceof HTMLCanvasElement ? image.toDataURL('image/png') : (spriteImageUrls[`/assets/sprites/${sheet.name}/${sheet.name}.png`] ?? '');
    return { src, x: rect.x, y: rect.y, w: rect.w, h: rect.h };
  };

  // 14: room events.
  const reconcile = () => {
    const result = engine.syncLayout(room.getPlaced());
    if (result.rejected.length > 0) room.setPlaced(engine.save.cafe.placed);
  };
  room.on('placed', (item: { defId?: string }) => {
    reconcile();
    // The placement's sound is its reward cue: a pop, or the first piece's own.
    const def = item?.defId ? engine.furnitureDef(item.defId) : undefined;
    if (def) wiring.placed(def.id, contentText(`furniture.${def.id}.name`, def.name));
    else sfx.play('pop');
  });
  room.on('moved', () => {
    sfx.play('clink');
    reconcile();
  });
  room.on('putAway', () => sfx.play('bloop'));
  room.on('rejected', () => sfx.play('nope'));
  room.on('removed', reconcile);
  room.on('changed', () => {
    reconcile();
    options.onRoomChanged?.();
    stage.requestRender();
  });

  // Suspension state, needed by the reactions below.
  let hostSuspended = false;
  let pageHidden = false;
  let pageFrozen = false;
  let suspended = false;
  let heldBrew: BrewPayload | null = null;
  let debug = false;
  let resetting = false;

  // 16: brew and growth. A brew while suspended is held as a summary and
  // shown once the café is back on screen.
  const popThrottle = new BeanPopThrottle();
  const brewFeedback = (brew: BrewPayload) => {
    const feedback = beanPopFeedback(brew, engine.save.settings, popThrottle, engine.now());
    if (feedback.pop > 0) room.popBeans(feedback.pop);
    if (feedback.sparkle) room.sparkle();
    if (feedback.sound) sfx.play(feedback.sound);
  };
  engine.on('brew', (brew) => {
    if (suspended) {
      heldBrew = mergeBrewEvents(heldBrew, { ...brew, stepUp: false, milestone: false, summary: true });
      return;
    }
    brewFeedback(brew);
  });
  engine.on('brewMilestone', () => {
    if (!suspended && engine.save.settings.beanPopAnimation) room.sparkle();
  });
  engine.on('expand', (size) => {
    room.setSize(size);
    stage.setBaseSize(room.baseWidth, room.baseHeight);
    options.onRoomChanged?.();
  });
  engine.on('reset', () => {
    heldBrew = null;
    pendingCheers.clear();
  });

  // 17: who is in the room.
  const actors = new Map<string, CatActor>();
  const schedule = () => {
    if (suspended) stage.setAnimating(false);
    else stage.setAnimating(true);
  };
  const nameOf = (id: string) => contentCatalog.cats.find((c) => c.id === id)?.name ?? (engine.save.cats[id]?.name || catDisplayName(id));
  // Hearts over a cat that was just met or moved in; a cat not on stage yet
  // gets them when it arrives (unless the game is suspended then).
  const pendingCheers = new Map<string, 'newCat' | 'movedIn' | 'ownCat'>();
  const cheer = (id: string, kind: 'newCat' | 'movedIn' | 'ownCat') => {
    room.cheerCat(id, kind === 'newCat' ? 3 : 5, () => {
      actors.get(id)?.say(translate(kind === 'newCat' ? 'mountGame.sayHello' : 'mountGame.sayHomeNow'), 3000);
      if (kind !== 'ownCat') return wiring.visitCheered(id, kind);
      const name = nameOf(id);
      wiring.cheer(ownCatArrivalToast(name), { key: `ownCat:${id}`, cue: 'movedIn', say: announcements.ownCat(name) });
    });
  };
  // The codex redraws its picks whenever somebody walks in or out.
  const presenceWatchers = new Set<() => void>();
  const presenceChanged = () => {
    for (const w of [...presenceWatchers]) w();
  };
  const dressOf = (id: string) => {
    const cat = Object.hasOwn(engine.save.cats, id) ? engine.save.cats[id] : undefined;
    return cat ? wornOutfitSpec(cat.outfit, cat.outfitColors) : {};
  };
  // 18: outfit changes re-dress the cat on stage.
  engine.on('outfit', ({ catId }) => {
    actors.get(catId)?.setOutfit(dressOf(catId));
    stage.requestRender();
  });
  const arrive = (id: string, reason: ArrivalKind) => {
    const sheet = sheetFor(id);
    if (!sheet) return;
    const starter = contentCatalog.cats.find((c) => c.id === id)?.starter === true;
    const initial = reason === 'load' ? (engine.needsFirstRun && starter ? 'sleep' : 'idle') : 'walk';
    const actor = new CatActor(sheet, { rng: mulberry32(catSeed(id)), minX: 0, maxX: room.baseWidth, initial, id, displayName: nameOf(id), stage });
    actor.setDebug(debug);
    actor.setOutfit(dressOf(id));
    actors.set(id, actor);
    room.addCat(actor, { enter: reason === 'load' ? 'spawn' : 'door' });
    const pending = pendingCheers.get(id);
    if (pending) {
      pendingCheers.delete(id);
      if (reason !== 'load' && !suspended) cheer(id, pending);
    }
    options.onCatsChanged?.();
    presenceChanged();
    schedule();
    stage.requestRender();
  };
  const depart = (id: string) => {
    const actor = actors.get(id);
    actors.delete(id);
    room.removeCat(id, {
      exit: resetting || suspended ? undefined : 'door',
      onGone: () => {
        actor?.destroy();
        options.onCatsChanged?.();
        schedule();
        stage.requestRender();
      },
    });
    options.onCatsChanged?.();
    presenceChanged();
    schedule();
    stage.requestRender();
  };
  const director = new PresenceDirector({ rng: mulberry32(DIRECTOR_SEED), onArrive: arrive, onDepart: depart });
  const syncDirector = () => director.sync(engine.save, engine.now());
  engine.on('visit', (visit) => {
    const kind = visitRewardKind(visit);
    if (kind && actors.has(visit.catId)) {
      if (!suspended) cheer(visit.catId, kind);
    } else if (kind) pendingCheers.set(visit.catId, kind);
    if (visit.reason !== 'offline') director.addVisitor(visit.catId, engine.now());
    syncDirector();
  });
  // 20: the stretch nudge.
  engine.on('nudge', () => {
    const present = [...actors.values()];
    const cat = present[Math.floor(Math.random() * present.length)];
    if (!cat) return;
    cat.play('stretch', 2500);
    cat.say(translate('mountGame.sayStretch'), 2500);
    schedule();
  });
  engine.on('reset', () => {
    resetting = true;
    director.reset();
    resetting = false;
    syncDirector();
  });
  let syncTimer: ReturnType<typeof setInterval> | null = setInterval(syncDirector, DIRECTOR_SYNC_MS);

  // 18: pets and play.
  catEvents.on('pet', ({ catId }) => {
    sfx.play('purr');
    engine.pet(catId);
  });
  catEvents.on('play', ({ catId }) => {
    if (engine.playBond(catId)) room.heartCat(catId);
  });

  // 19: chat guests, never inside the phone host.
  if (options.streamMode && !isAndroidHost()) createStreamGuests({ stage, room, coats: sheets, onCatsChanged: options.onCatsChanged });

  // 21: panels, HUD, navigation, receipt, coach marks and first run.
  const feed = () => {
    if (!engine.feed(director.presentIds)) return;
    sfx.play('purr');
    for (const a of actors.values()) a.play('sit', 1600);
    const present = [...actors.values()];
    present[Math.floor(Math.random() * present.length)]?.say(translate('mountGame.sayYum'), 1800);
    stage.requestRender();
  };
  let life: RoomLife | null = null;
  let errands: ErrandsUi | null = null;
  const wiring = wireInterface({
    host,
    engine,
    presentIds: () => director.presentIds,
    feed,
    persist: () => scheduler.request(engine.save),
    play: (cue) => sfx.play(cue),
    isSuspended: () => suspended,
    uiChanged,
    onHud: options.onHud,
    desktopNav: options.desktopNav,
    editing: () => room.editMode,
    roomCheersVisits: true,
    regular: () => life?.regular.peekLine() ?? null,
    errand: () => errands?.peek() ?? null,
    setReducedMotion: (on) => {
      room.setReducedMotion(on);
      for (const a of actors.values()) a.setReducedMotion(on);
    },
    storage: { scheduler, backend },
    panels: {
      receipt: ({ receipt, onCollect, onClose }) => openReceiptDialog({ host, receipt, onCollect, onClose }),
      codex: ({ onClose }) => ({ close: openCodex(onClose) }),
    },
  });
  const hud = (): HudState => wiring.hud();
  const refreshHud = () => wiring.refreshHud();
  // The regular cat and the seasons (their lines reach the HUD through `regular` above).
  life = wireRoomLife({
    engine,
    ui: wiring,
    director,
    room,
    actors,
    syncDirector,
    isSuspended: () => suspended,
    nameOf,
    persist: () => scheduler.request(engine.save),
    host,
    seasonIcons: {
      portrait: catPortrait,
      furniture: (id) => room.thumbnail(id) ?? '',
      outfit: (id) => {
        const def = outfitById(id);
        return def ? outfitImageUrl(def, def.variants[0]?.id) : '';
      },
      souvenir: (id) => souvenirIcon(id, { scale: 2 }),
    },
  });

  // 21b: errands on screen.
  const errandsUi = wireErrandsUi({
    host,
    engine,
    director,
    room,
    actors,
    nameOf,
    syncDirector,
    reward: (cue) => wiring.reward(cue),
    isSuspended: () => suspended,
    isBlocked: () => wiring.blocked(),
    closeCodex: () => wiring.closeCodex(),
    uiChanged,
    queueToast: (t) =>
      wiring.moments.push({
        key: t.key,
        ms: t.ms,
        show: () => {
          t.show();
          wiring.say(t.say);
        },
      }),
  });
  errands = errandsUi;
  engine.on('collect', () => errandsUi.collected());

  // 21c: the codex and the coat designer.
  let closeDesigner: (() => void) | null = null;
  let designerResetting = false;
  const welcomeOwnCat = (id: string) => {
    pendingCheers.set(id, 'ownCat');
    syncDirector();
    if (director.presentIds.includes(id)) return;
    engine.featureCat(id);
    const featured = engine.save.cafe.featured ?? [];
    engine.save.cafe.featured = [id, ...featured.filter((f) => f !== id)];
    engine.touch();
    syncDirector();
  };
  const restyleOwnCat = (id: string) => {
    const actor = actors.get(id);
    if (actor) {
      actor.displayName = nameOf(id);
      actor.setOutfit(dressOf(id));
    }
    wiring.refreshHud();
    stage.requestRender();
  };
  const openDesigner = (catId?: string) => {
    if (closeDesigner || wiring.blocked()) return;
    wiring.closeCodex();
    closeDesigner = openCoatDesigner({
      host,
      ownCats,
      catId,
      onSaved: (id, isNew) => (isNew ? welcomeOwnCat(id) : restyleOwnCat(id)),
      onDone: (saved) => {
        closeDesigner = null;
        if (!saved && !designerResetting) wiring.togglePanel('codex');
        uiChanged();
      },
    });
    uiChanged();
  };
  engine.on('reset', () => {
    designerResetting = true;
    closeDesigner?.();
    designerResetting = false;
  });
  function openCodex(onClose: () => void): () => void {
    return createCodex({
      host,
      save: () => engine.save,
      content: contentCatalog,
      portrait: catPortrait,
      lureTags: () => engine.lureTags(),
      errandOf: (id) => errandsUi.cardLine(id),
      souvenirs: errandsUi.codexShelf,
      seasons: life?.seasons.codex,
      picks: {
        featured: () => engine.save.cafe.featured ?? [],
        away: () => engine.save.cafe.away ?? [],
        present: () => director.presentIds,
        cap: () => roomCapacity(engine.save.cafe.size),
        invite: (id) => {
          engine.featureCat(id);
          syncDirector();
        },
        uninvite: (id) => {
          engine.unfeatureCat(id);
          director.endVisit(id);
          syncDirector();
        },
        auto: () => {
          engine.clearFeatured();
          syncDirector();
        },
        watch: (fn) => {
          presenceWatchers.add(fn);
          return () => presenceWatchers.delete(fn);
        },
      },
      regular: life ? { id: () => life!.regular.id(), line: (id) => life!.regular.line(id), choose: (id) => life!.regular.choose(id) } : undefined,
      own: {
        list: () => ownCats.list().map((c) => ({ id: c.id, name: c.name, coat: describeCoat(c.coat) })),
        canAdd: () => ownCats.canAdd(),
        add: () => openDesigner(),
        edit: (id) => openDesigner(id),
      },
      onClose,
    });
  }

  // 22: activity.
  const activity = options.activity ?? createActivitySource({ hiddenIsIdle: options.hiddenIsIdle });
  engine.attach(activity);
  activity.onTick((active, wall) => {
    life?.tick(active, wall);
    wiring.queueHud();
  });
  let sim: SimulatedActivitySource | null = null;
  if (options.simulated) {
    sim = new SimulatedActivitySource();
    engine.attach(sim, { simulated: true });
  }

  // 26: suspension.
  const evaluate = (immediate: boolean) => {
    void immediate;
    const next = hostSuspended || pageHidden || pageFrozen;
    if (next !== suspended) {
      suspended = next;
      if (suspended) {
        sfx.setSuspended(true);
        room.setSuspended(true);
        if (syncTimer !== null) clearInterval(syncTimer);
        syncTimer = null;
        if (pageHidden || pageFrozen) void scheduler.flush();
      } else {
        sfx.setSuspended(false);
        room.setSuspended(false);
        syncTimer ??= setInterval(syncDirector, DIRECTOR_SYNC_MS);
        syncDirector();
        refreshHud();
        stage.requestRender();
        const held = heldBrew;
        heldBrew = null;
        if (held && held.beans > 0) brewFeedback(held);
      }
    }
    schedule();
  };
  document.addEventListener('visibilitychange', () => {
    pageHidden = document.visibilityState === 'hidden';
    evaluate(pageHidden);
  });
  window.addEventListener('pagehide', () => {
    pageHidden = true;
    evaluate(true);
  });
  window.addEventListener('pageshow', () => {
    pageHidden = document.visibilityState === 'hidden';
    evaluate(false);
  });
  document.addEventListener('freeze', () => {
    pageFrozen = true;
    evaluate(true);
  });
  document.addEventListener('resume', () => {
    pageFrozen = false;
    evaluate(false);
  });
  pageHidden = document.visibilityState === 'hidden';
  evaluate(false);

  const handle: GameHandle = {
    engine,
    director,
    scheduler,
    backend,
    loadStatus: loaded.status,
    sim,
    room,
    actors,
    sheetErrors,
    schedule,
    setSuspended(on) {
      hostSuspended = on;
      evaluate(false);
    },
    setDebug(on) {
      debug = on;
      for (const a of actors.values()) a.setDebug(on);
      stage.requestRender();
    },
    uiElements: () => uiElements(document),
    async resetSave() {
      scheduler.cancel();
      if (sim) sim.offsetMs = 0;
      await backend.clear();
      engine.reset();
    },
    hud,
    needsAttention: () => wiring.needsAttention(),
    get suspended() {
      return suspended;
    },
    togglePanel: (name) => wiring.togglePanel(name),
    closeTopPanel: () => wiring.closeTopPanel(),
    openBuild: () => wiring.openBuild(),
    closeBuild: () => wiring.closeBuild(),
    buildOpen: () => wiring.buildOpen(),
    openStyle: () => wiring.openStyle(),
    closeStyle: () => wiring.closeStyle(),
    styleOpen: () => wiring.styleOpen(),
    activity: activity instanceof FocusTracker ? activity : null,
    music: null,
    regular: life?.regular ?? null,
    seasons: life?.seasons ?? null,
    ownCats,
    errands: errandsUi,
    sheetForCat: sheetFor,
    catPortrait,
    catFrame,
    setMusicAllowed: () => {},
    start() {
      syncDirector();
      wiring.start();
      errandsUi.afterStart();
      // What became of a stored café this start could not use, and the way on.
      showSaveNotice({
        parent: document.body,
        backend,
        loadStatus: loaded.status,
        saveNow: () => {
          scheduler.request(engine.save);
          return scheduler.flush();
        },
        onChange: uiChanged,
      });
      life?.start();
      uiChanged();
      schedule();
      stage.requestRender();
    },
  };
  return handle;
}

export type { SaveData };
