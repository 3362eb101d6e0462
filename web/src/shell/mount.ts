// Puts the game on a stage: opens the save, builds the engine, the room with
// its cats, the sounds, toasts and HUD, connects every engine, room and cat
// event to its visible reaction, and hands back a `GameHandle` through which
// the page suspends, debugs and finally starts the game. What is decided here
// is the order and the gates (suspension, blocking dialogs); the rest is wiring.
import { createActivitySource, FocusTracker, SimulatedActivitySource, type ActivitySource } from '../core/activity';
import { setLocale, translate, type LocaleChoice } from '../core/i18n';
import { isDesktopShell } from '../core/desktopShell';
import { openSaveBackend } from '../storage/openBackend';
import type { StorageBackend } from '../storage/backends';
import { SaveScheduler } from '../storage/scheduler';
import { contentText } from '../core/i18n/port';
import { catDisplayName, contentCatalog, describeCoat, isOwnCatId, outfitById, ownCatArrivalToast } from '../game/content';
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
import { fnv1a32 } from '../game/rules/random';
import type { SaveData, SaveLoadResult } from '../game/save';
import { CatActor } from '../stage/catActor';
import type { CatSheet } from '../stage/catSheet';
import { loadCatSheets, spriteImageUrls } from '../stage/catSheets';
import { createOwnCatSheets, framePng, frameRect, sheetImage, type OwnCatSheets } from '../stage/ownCatSheets';
import { outfitImageUrl } from '../stage/outfitLayer';
import { registerBundledOutfitImages } from '../stage/outfitPictures';
import { catEvents } from '../stage/catEvents';
import { mulberry32 } from '../stage/random';
import type { Stage } from '../stage/stage';
import { isAndroidHost, wireSteam } from './external';
import { uiElements } from './hitMask';
import { createStreamGuests, type StreamGuests } from '../stream/scene';
import type { StreamSession } from '../stream/session';
import { streamSettingsSection } from '../stream/settingsSection';
import { wireInterface, type InterfaceWiring } from './wiring/interface';
import { wirePictures } from './wiring/pictures';
import { modalStack } from '../ui/modalStack';
import { shopPanels } from './wiring/shop';
import { outfitSpriteKeys } from '../ui/shop';
import { wireMoreTab, type MoreTab } from './wiring/moreTab';
import { createHostSettingsPanel } from './settingsRows';
import { wireRoomLife, type RoomLife } from './wiring/roomLife';
import { wireErrandsUi, type ErrandsUi } from './wiring/errands';
import { openCoatDesigner } from './wiring/coatDesigner';
import { createCodex } from '../ui/codex';
import { announcements } from '../ui/a11y';
import { souvenirIcon } from '../room/textures';
import { visitRewardKind, type FirstRunCopy, type HudState } from '../ui';
import { showSaveNotice } from '../ui/saveNotice';
import { createRoom, type IsoRoom } from '../room/room';
import { SfxBank } from '../audio/sfx';
import { wireMusic, type MusicWiring } from './wiring/music';
import { createSnapshotWriter, pickWidgetSink } from './wiring/widget';
import type { MusicPlayer } from '../audio/player';

export const DIRECTOR_SYNC_MS = 2000;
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
  /** The procedural music and its button (the strip has none). */
  music?: boolean;
  musicButtonParent?: HTMLElement;
  musicButtonClass?: string;
  /** The peek bar stays open while no panel is open. */
  peekPinned?: boolean;
  /** Phone wording and phone reward cues. */
  phoneCopy?: boolean;
  /** Home-screen widget pictures on the back of save writes. */
  widgetSnapshots?: boolean;
  /** What the coach marks point at. */
  coachTargets?: { edit?: () => Element | null; cats?: () => Element | null };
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
  /** The music player, on pages that mount music. */
  music: MusicPlayer | null;
  regular: RoomLife['regular'] | null;
  seasons: RoomLife['seasons'] | null;
  /** The chat guests' session when stream mode is offered (the settings section drives it). */
  stream: StreamSession | null;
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

export const catSeed = (id: string) => (2654435761 ^ fnv1a32(id)) >>> 0;

/** Whether the host's back end is keeping a stored save it must not overwrite. */
export function protectsStoredSave(backend: StorageBackend): boolean {
  return (backend as { protectingNewer?: unknown }).protectingNewer === true;
}

/** What the mount's stages share once the save, engine, sounds and room exist. */
interface Mounted {
  options: MountOptions;
  stage: Stage;
  host: HTMLElement;
  backend: StorageBackend;
  scheduler: SaveScheduler;
  engine: GameEngine;
  sfx: SfxBank;
  room: IsoRoom;
  sheets: CatSheet[];
  uiChanged: () => void;
  /**
   * Suspension and debug state, read by every reaction; `wardrobeCat` is the
   * cat the codex asked to dress, which the wardrobe opens on once.
   */
  live: { suspended: boolean; debug: boolean; resetting: boolean; wardrobeCat: string | null };
  /** The interface, once wired (room reactions fire only after start). */
  ui: () => InterfaceWiring;
}

/** The save from its back end, and the scheduler that writes it back. */
async function openSave(options: MountOptions) {
  const backend = options.backend ?? (await openSaveBackend());
  const loaded = await backend.load();
  if (loaded.status === 'corrupt' || loaded.error) console.warn(`[save] ${loaded.status}: ${loaded.error ?? ''}`);
  const scheduler = new SaveScheduler(backend);
  scheduler.attachUnload(window, document);
  return { backend, loaded, scheduler };
}

/** The engine over the loaded save; every change asks for a save. */
function startEngine(loaded: SaveLoadResult, scheduler: SaveScheduler): GameEngine {
  const engine = new GameEngine({ save: loaded.save });
  engine.on('change', (save) => scheduler.request(save));
  if (loaded.status === 'migrated') scheduler.request(engine.save);
  return engine;
}

/** The save's own language. */
async function applySaveLocale(save: SaveData): Promise<void> {
  try {
    await setLocale(save.settings.locale as LocaleChoice);
  } catch (err) {
    console.warn('[mount] locale failed', err);
  }
}

/** The founding mark while the offer is open (again after a new café). */
function keepFoundingMark(engine: GameEngine, scheduler: SaveScheduler): void {
  const founding = () => {
    if (markFounding(engine.save, foundingOfferOpen())) scheduler.request(engine.save);
  };
  founding();
  engine.on('reset', founding);
}

function wireSound(engine: GameEngine): SfxBank {
  const sfx = new SfxBank();
  const configureSound = () => sfx.configure({ volume: engine.save.settings.volume, muted: engine.save.settings.muted });
  configureSound();
  engine.on('settings', configureSound);
  engine.on('reset', configureSound);
  engine.on('purchase', () => sfx.play('coin'));
  return sfx;
}

/** Cat sheets and the room on the stage, in the save's café style. */
async function buildRoom(stage: Stage, engine: GameEngine) {
  const { sheets, errors: sheetErrors } = await loadCatSheets();
  registerBundledOutfitImages();
  const room = await createRoom({
    stage,
    size: engine.save.cafe.size,
    placed: engine.save.cafe.placed.map((p) => ({ ...p })),
    rng: mulberry32(ROOM_SEED),
  });
  if (stage.baseWidth !== room.baseWidth || stage.baseHeight !== room.baseHeight)
    stage.setBaseSize(room.baseWidth, room.baseHeight);
  stage.requestRender();
  stage.world.addChild(room.view);
  if (engine.save.cafe.theme) room.setTheme(engine.save.cafe.theme);
  engine.on('theme', (style) => room.setTheme(style));
  return { room, sheets, sheetErrors };
}

/**
 * A cat's looks: an own cat's recoloured sheet, its catalogue sheet, else the
 * first; and the portraits and still frames the panels cut from them.
 */
function wireCatLooks(m: Mounted) {
  const { engine, scheduler, sheets } = m;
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
type CatLooks = ReturnType<typeof wireCatLooks>;

/** Edits in the room reach the save (the engine has the last word) and play their sounds. */
function wireRoomEdits(m: Mounted): void {
  const { room, engine, sfx, options, stage } = m;
  const reconcile = () => {
    const result = engine.syncLayout(room.getPlaced());
    if (result.rejected.length > 0) room.setPlaced(engine.save.cafe.placed);
  };
  // A piece bought and not yet placed: its first placement gets the room's cheer.
  const boughtUnplaced = new Set<string>();
  engine.on('purchase', (p) => {
    if (p.kind === 'furniture') boughtUnplaced.add(p.id);
  });
  room.on('placed', (item: { defId?: string; uid?: string }) => {
    reconcile();
    if (item?.defId && item.uid && boughtUnplaced.delete(item.defId)) room.cheerItem(item.uid);
    // The placement's sound is its reward cue: a pop, or the first piece's own.
    const def = item?.defId ? engine.furnitureDef(item.defId) : undefined;
    if (def) m.ui().placed(def.id, contentText(`furniture.${def.id}.name`, def.name));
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
}

/**
 * Brews pop beans in the room and growth grows it. A brew while suspended is
 * held as a summary and shown once the café is back on screen.
 */
function wireBrewFeedback(m: Mounted) {
  const { engine, room, sfx, stage, options, live } = m;
  let heldBrew: BrewPayload | null = null;
  const popThrottle = new BeanPopThrottle();
  const brewFeedback = (brew: BrewPayload) => {
    const feedback = beanPopFeedback(brew, engine.save.settings, popThrottle, engine.now());
    if (feedback.pop > 0) room.popBeans(feedback.pop);
    if (feedback.sparkle) room.sparkle();
    if (feedback.sound) sfx.play(feedback.sound);
  };
  engine.on('brew', (brew) => {
    if (live.suspended) {
      heldBrew = mergeBrewEvents(heldBrew, { ...brew, stepUp: false, milestone: false, summary: true });
      return;
    }
    brewFeedback(brew);
  });
  engine.on('brewMilestone', () => {
    if (!live.suspended && engine.save.settings.beanPopAnimation) room.sparkle();
  });
  engine.on('expand', (size) => {
    room.setSize(size);
    stage.setBaseSize(room.baseWidth, room.baseHeight);
    options.onRoomChanged?.();
  });
  return {
    /** Shows what was brewed while the café was away. */
    releaseHeld() {
      const held = heldBrew;
      heldBrew = null;
      if (held && held.beans > 0) brewFeedback(held);
    },
    dropHeld() {
      heldBrew = null;
    },
  };
}

/** Who is in the room: the presence director's arrivals and departures as cat actors. */
function wireCats(m: Mounted, looks: CatLooks, dropHeldBrew: () => void) {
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
    engine.featureCat(id);
    const featured = engine.save.cafe.featured ?? [];
    engine.save.cafe.featured = [id, ...featured.filter((f) => f !== id)];
    engine.touch();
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
type Cats = ReturnType<typeof wireCats>;
type CheerKind = 'newCat' | 'movedIn' | 'ownCat';

/** Stages wired after the interface that the interface reads back lazily. */
interface LaterStages {
  life: () => RoomLife | null;
  errands: () => ErrandsUi | null;
  openCodex: () => ((onClose: () => void) => () => void) | null;
}

/**
 * The HUD and the panels. A panel issue hands its factory to `panels` here;
 * `wireInterface` gives it a slot on the modal stack and the navigation.
 */
function wirePanels(m: Mounted, cats: Cats, later: LaterStages, more: MoreTab, guests: StreamGuests | null): InterfaceWiring {
  const { host, engine, scheduler, backend, sfx, room, options, live } = m;
  // The receipt, its picture and the gazette.
  const pictures = wirePictures({
    host,
    engine,
    modals: modalStack(),
    persist: () => scheduler.request(engine.save),
    nameOf: (id) => contentCatalog.cats.find((c) => c.id === id)?.name ?? cats.nameOf(id),
    sheetFor: cats.sheetFor,
    snapshot: () => m.stage.snapshot(1),
    director: cats.director,
    syncDirector: cats.syncDirector,
    regularLine: () => later.life()?.regular.receiptLine() ?? null,
    seasonLine: () => later.life()?.seasons.receiptLine() ?? null,
    errands: () => later.errands(),
    uiChanged: m.uiChanged,
  });
  // The drawer's Style and Bean history buttons call back into the wiring being built here.
  let wiring: InterfaceWiring | null = null;
  wiring = wireInterface({
    host,
    engine,
    presentIds: () => cats.director.presentIds,
    feed: cats.feed,
    persist: () => scheduler.request(engine.save),
    play: (cue) => sfx.play(cue),
    isSuspended: () => live.suspended,
    uiChanged: m.uiChanged,
    onHud: options.onHud,
    desktopNav: options.desktopNav,
    peekPinned: options.peekPinned,
    phone: options.phoneCopy,
    copy: firstRunCopy(options),
    coachTargets: options.coachTargets,
    editing: () => room.editMode,
    roomCheersVisits: true,
    regular: () => later.life()?.regular.peekLine() ?? null,
    errand: () => later.errands()?.peek() ?? null,
    setReducedMotion: (on) => {
      room.setReducedMotion(on);
      for (const a of cats.actors.values()) a.setReducedMotion(on);
    },
    storage: { scheduler, backend },
    panels: {
      receipt: (o) => pictures.receipt(o),
      codex: ({ onClose }) => ({ close: later.openCodex()?.(onClose) ?? (() => {}) }),
      ...shopPanels({
        host,
        engine,
        room,
        sheetFor: cats.sheetFor,
        openStyle: () => wiring?.openStyle(),
        openHistory: () => wiring?.toggleHistory(),
        // The drawer's Cats button opens the codex above the drawer.
        openCodex: () => wiring?.togglePanel('codex'),
        takeDressCat: () => {
          const id = live.wardrobeCat;
          live.wardrobeCat = null;
          return id;
        },
        // The "More" tab shows the settings panel over the engine's settings.
        settings: () => ({
          get: more.settings.get,
          onChange: more.settings.onChange,
          createPanel: () =>
            createHostSettingsPanel({
              ...more.settings,
              // Stream mode's section, where the page has chat guests.
              ...(guests ? { extraSections: () => [streamSettingsSection(guests.session, host.ownerDocument)] } : {}),
              doc: host.ownerDocument,
            }),
        }),
      }),
    },
    pictures,
  });
  return wiring;
}

/** Errands on screen: cats leaving and coming back, their toasts and souvenirs. */
function wireErrands(m: Mounted, cats: Cats, wiring: InterfaceWiring): ErrandsUi {
  const { host, engine, room, live } = m;
  const errands = wireErrandsUi({
    host,
    engine,
    director: cats.director,
    room,
    actors: cats.actors,
    nameOf: cats.nameOf,
    syncDirector: cats.syncDirector,
    reward: (cue) => wiring.reward(cue),
    isSuspended: () => live.suspended,
    isBlocked: () => wiring.blocked(),
    closeCodex: () => wiring.closeCodex(),
    uiChanged: m.uiChanged,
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
  return errands;
}

/** The coat designer over the codex: it opens from the codex and goes back to it when cancelled. */
function wireCoatDesigner(m: Mounted, cats: Cats, looks: CatLooks, wiring: InterfaceWiring) {
  const { host, engine } = m;
  let closeDesigner: (() => void) | null = null;
  let designerResetting = false;
  engine.on('reset', () => {
    designerResetting = true;
    closeDesigner?.();
    designerResetting = false;
  });
  return (catId?: string) => {
    if (closeDesigner || wiring.blocked()) return;
    wiring.closeCodex();
    closeDesigner = openCoatDesigner({
      host,
      ownCats: looks.ownCats,
      catId,
      onSaved: (id, isNew) => (isNew ? cats.welcomeOwnCat(id) : cats.restyleOwnCat(id)),
      onDone: (saved) => {
        closeDesigner = null;
        if (!saved && !designerResetting) wiring.togglePanel('codex');
        m.uiChanged();
      },
    });
    m.uiChanged();
  };
}

/** The codex panel: every cat, the picks for the room, own cats, souvenirs and the season cards. */
function wireCodex(m: Mounted, cats: Cats, looks: CatLooks, wiring: InterfaceWiring, life: RoomLife, errands: ErrandsUi) {
  const { host, engine } = m;
  const { director, syncDirector } = cats;
  const openDesigner = wireCoatDesigner(m, cats, looks, wiring);
  return (onClose: () => void): (() => void) =>
    createCodex({
      host,
      save: () => engine.save,
      content: contentCatalog,
      portrait: looks.catPortrait,
      lureTags: () => engine.lureTags(),
      errandOf: (id) => errands.cardLine(id),
      souvenirs: errands.codexShelf,
      seasons: life.seasons.codex,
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
        dressUp: (id) => {
          m.live.wardrobeCat = id;
          wiring.closeCodex();
          wiring.closeBuild();
          wiring.openBuild('wardrobe');
        },
        watch: cats.watchPresence,
      },
      regular: { id: () => life.regular.id(), line: (id) => life.regular.line(id), choose: (id) => life.regular.choose(id) },
      own: {
        list: () => looks.ownCats.list().map((c) => ({ id: c.id, name: c.name, coat: describeCoat(c.coat) })),
        canAdd: () => looks.ownCats.canAdd(),
        add: () => openDesigner(),
        edit: (id) => openDesigner(id),
      },
      onClose,
    });
}

/**
 * Suspension: the host hides the strip, or the page is hidden or frozen. Sounds,
 * the room and the presence sync stop; coming back shows what was brewed.
 */
function wireSuspension(m: Mounted, cats: Cats, brews: ReturnType<typeof wireBrewFeedback>) {
  const { sfx, room, scheduler, stage, live } = m;
  let hostSuspended = false;
  let pageHidden = false;
  let pageFrozen = false;
  let syncTimer: ReturnType<typeof setInterval> | null = setInterval(cats.syncDirector, DIRECTOR_SYNC_MS);
  const evaluate = () => {
    const next = hostSuspended || pageHidden || pageFrozen;
    if (next !== live.suspended) {
      live.suspended = next;
      if (live.suspended) {
        sfx.setSuspended(true);
        room.setSuspended(true);
        if (syncTimer !== null) clearInterval(syncTimer);
        syncTimer = null;
        if (pageHidden || pageFrozen) void scheduler.flush();
      } else {
        sfx.setSuspended(false);
        room.setSuspended(false);
        syncTimer ??= setInterval(cats.syncDirector, DIRECTOR_SYNC_MS);
        cats.syncDirector();
        m.ui().refreshHud();
        stage.requestRender();
        brews.releaseHeld();
      }
    }
    cats.schedule();
  };
  document.addEventListener('visibilitychange', () => {
    pageHidden = document.visibilityState === 'hidden';
    evaluate();
  });
  window.addEventListener('pagehide', () => {
    pageHidden = true;
    evaluate();
  });
  window.addEventListener('pageshow', () => {
    pageHidden = document.visibilityState === 'hidden';
    evaluate();
  });
  document.addEventListener('freeze', () => {
    pageFrozen = true;
    evaluate();
  });
  document.addEventListener('resume', () => {
    pageFrozen = false;
    evaluate();
  });
  pageHidden = document.visibilityState === 'hidden';
  evaluate();
  return (on: boolean) => {
    hostSuspended = on;
    evaluate();
  };
}

/** Active seconds reach the engine, the regular cat and the HUD. */
function wireActivity(m: Mounted, ui: InterfaceWiring, life: RoomLife) {
  const { engine, options } = m;
  const activity = options.activity ?? createActivitySource({ hiddenIsIdle: options.hiddenIsIdle });
  engine.attach(activity);
  activity.onTick((active, wall) => {
    life.tick(active, wall);
    ui.queueHud();
  });
  let sim: SimulatedActivitySource | null = null;
  if (options.simulated) {
    sim = new SimulatedActivitySource();
    engine.attach(sim, { simulated: true });
  }
  return { activity, sim };
}

/** The phone's home-screen widget: a picture of the café after save writes, where a sink exists. */
function wireWidgetSnapshots(m: Mounted): void {
  const sink = pickWidgetSink();
  if (!sink) return;
  const write = createSnapshotWriter({ content: contentCatalog, render: () => m.stage.snapshot(1), sink });
  m.scheduler.onWrite((save) => void write(save));
}

/**
 * The first-run wording: the phone's, the browser page's while it counts its
 * own focus (paused from Settings), else the desktop's (paused from the tray).
 */
function firstRunCopy(o: MountOptions): FirstRunCopy {
  if (o.phoneCopy) return 'phone';
  const tracksPage = o.activity ? o.activity instanceof FocusTracker : !isDesktopShell();
  return tracksPage && !o.autoFocus ? 'web' : 'desktop';
}

export async function mountGame(options: MountOptions): Promise<GameHandle> {
  const { stage, host } = options;
  const { backend, loaded, scheduler } = await openSave(options);
  const engine = startEngine(loaded, scheduler);
  await applySaveLocale(engine.save);
  keepFoundingMark(engine, scheduler);
  const sfx = wireSound(engine);
  const uiChanged = () => requestAnimationFrame(() => options.onUiChanged?.());
  void wireSteam(engine);
  const { room, sheets, sheetErrors } = await buildRoom(stage, engine);

  let ui: InterfaceWiring | null = null;
  const m: Mounted = {
    options,
    stage,
    host,
    backend,
    scheduler,
    engine,
    sfx,
    room,
    sheets,
    uiChanged,
    live: { suspended: false, debug: false, resetting: false, wardrobeCat: null },
    ui: () => ui!,
  };
  const looks = wireCatLooks(m);
  wireRoomEdits(m);
  const brews = wireBrewFeedback(m);
  const cats = wireCats(m, looks, brews.dropHeld);
  // Chat guests, never inside the phone host. They join the cats by id while
  // in the room, so the strip's hit mask and counter drag treat them as cats.
  const guests: StreamGuests | null =
    options.streamMode && !isAndroidHost()
      ? createStreamGuests({ stage, room, coats: sheets, onCatsChanged: options.onCatsChanged, actors: cats.actors })
      : null;

  let life: RoomLife | null = null;
  const more = wireMoreTab({ engine, scheduler, backend, uiChanged, toggleHelp: () => m.ui().a11y.toggleHelp() });
  let errands: ErrandsUi | null = null;
  let openCodex: ((onClose: () => void) => () => void) | null = null;
  const wiring = wirePanels(m, cats, { life: () => life, errands: () => errands, openCodex: () => openCodex }, more, guests);
  ui = wiring;
  // The regular cat and the seasons (their lines reach the HUD through `regular` above).
  life = wireRoomLife({
    engine,
    ui: wiring,
    director: cats.director,
    room,
    actors: cats.actors,
    syncDirector: cats.syncDirector,
    isSuspended: () => m.live.suspended,
    nameOf: cats.nameOf,
    persist: () => scheduler.request(engine.save),
    host,
    seasonIcons: {
      portrait: looks.catPortrait,
      furniture: (id) => room.thumbnail(id) ?? '',
      outfit: (id) => {
        const def = outfitById(id);
        return def ? outfitImageUrl(def, def.variants[0]?.id) : '';
      },
      souvenir: (id) => souvenirIcon(id, { scale: 2 }),
    },
  });
  errands = wireErrands(m, cats, wiring);
  openCodex = wireCodex(m, cats, looks, wiring, life, errands);
  const { activity, sim } = wireActivity(m, wiring, life);
  const setHostSuspended = wireSuspension(m, cats, brews);
  if (options.widgetSnapshots) wireWidgetSnapshots(m);
  const music = options.music
    ? wireMusic({ engine, sfx, parent: options.musicButtonParent, className: options.musicButtonClass })
    : null;
  return gameHandle(m, {
    loaded,
    sheetErrors,
    looks,
    cats,
    wiring,
    more,
    life,
    errands,
    activity,
    sim,
    setHostSuspended,
    guests,
    music,
  });
}

interface HandleParts {
  loaded: SaveLoadResult;
  sheetErrors: string[];
  looks: CatLooks;
  cats: Cats;
  wiring: InterfaceWiring;
  more: MoreTab;
  life: RoomLife;
  errands: ErrandsUi;
  activity: ActivitySource;
  sim: SimulatedActivitySource | null;
  setHostSuspended: (on: boolean) => void;
  guests: StreamGuests | null;
  music: MusicWiring | null;
}

/** What the page gets: its controls over the mounted game. */
function gameHandle(m: Mounted, p: HandleParts): GameHandle {
  const { engine, scheduler, backend, room, stage, live } = m;
  const { looks, cats, wiring, life, errands, sim } = p;
  return {
    engine,
    director: cats.director,
    scheduler,
    backend,
    loadStatus: p.loaded.status,
    sim,
    room,
    actors: cats.actors,
    sheetErrors: p.sheetErrors,
    schedule: cats.schedule,
    setSuspended(on) {
      p.setHostSuspended(on);
      p.music?.setHostSuspended(on);
    },
    setDebug(on) {
      live.debug = on;
      for (const a of cats.actors.values()) a.setDebug(on);
      stage.requestRender();
    },
    uiElements: () => uiElements(document),
    async resetSave() {
      scheduler.cancel();
      if (sim) sim.offsetMs = 0;
      await backend.clear();
      engine.reset();
    },
    hud: () => wiring.hud(),
    needsAttention: () => wiring.needsAttention(),
    get suspended() {
      return live.suspended;
    },
    togglePanel: (name) => wiring.togglePanel(name),
    closeTopPanel: () => wiring.closeTopPanel(),
    openBuild: () => wiring.openBuild(),
    closeBuild: () => wiring.closeBuild(),
    buildOpen: () => wiring.buildOpen(),
    openStyle: () => wiring.openStyle(),
    closeStyle: () => wiring.closeStyle(),
    styleOpen: () => wiring.styleOpen(),
    activity: p.activity instanceof FocusTracker ? p.activity : null,
    music: p.music?.player ?? null,
    regular: life.regular,
    seasons: life.seasons,
    stream: p.guests?.session ?? null,
    ownCats: looks.ownCats,
    errands,
    sheetForCat: looks.sheetFor,
    catPortrait: looks.catPortrait,
    catFrame: looks.catFrame,
    setMusicAllowed: (on) => p.music?.setAllowed(on),
    start() {
      cats.syncDirector();
      wiring.start();
      errands.afterStart();
      p.more.resumeAfterReload();
      // What became of a stored café this start could not use, and the way on.
      showSaveNotice({
        parent: document.body,
        backend,
        loadStatus: p.loaded.status,
        saveNow: () => {
          scheduler.request(engine.save);
          return scheduler.flush();
        },
        onChange: m.uiChanged,
      });
      life.start();
      m.uiChanged();
      cats.schedule();
      stage.requestRender();
    },
  };
}
