// Puts the game on a stage: opens the save, builds the engine, the room with
// its cats, the sounds, toasts and HUD, connects every engine, room and cat
// event to its visible reaction, and hands back a `GameHandle` through which
// the page suspends and finally starts the game, with the hooks the tests and
// the developer tools reach in by (`gameHooks.ts`). What is decided here
// is the order and the gates (suspension, blocking dialogs); the rest is wiring.
import { createActivitySource, FocusTracker, SimulatedActivitySource } from '../core/activity';
import { setLocale, type LocaleChoice } from '../core/i18n';
import { isDesktopShell } from '../core/desktopShell';
import type { FirstRunCopy } from '../ui';
import { openSaveBackend } from '../storage/openBackend';
import type { StorageBackend } from '../storage/backends';
import { watchStorageNotice } from '../ui/dialogs/storageNotice';
import { SaveScheduler } from '../storage/scheduler';
import { MoveBackup } from '../storage';
import { pageStorage } from '../core/pageStorage';
import { decodeCafeCode } from '../game/persistence/cafeCode';
import { readMoveArrival, type MoveArrival } from '../game/persistence/moving';
import { isProtectingBackend } from '../game/persistence/protection';
import { contentText } from '../core/i18n/port';
import { contentCatalog, outfitById } from '../game/content';
import { foundingOfferOpen, GameEngine, markFounding } from '../game/rules';
import type { SaveLoadResult, ReadonlySave } from '../game/save';
import { loadCatSheets } from '../stage/catSheets';
import { outfitImageUrl } from '../stage/outfitLayer';
import { registerBundledOutfitImages } from '../stage/outfitPictures';
import { mulberry32 } from '../stage/random';
import type { Stage } from '../stage/stage';
import { isAndroidHost, wireSteam } from './external';
import { answerHostHide } from './hostBridge';
import { createStreamGuests, type StreamGuests } from '../stream/scene';
import { streamSettingsSection } from '../ui/streamSettings';
import { watchWholeWords } from '../ui/wordRoom';
import { wireInterface, type InterfaceWiring } from './wiring/interface';
import { wirePictures } from './wiring/pictures';
import { modalStack } from '../ui/modalStack';
import { provideShopPanels } from './wiring/shop';
import { Panels } from './wiring/panels';
import { wireMoreTab, type MoreTab } from './wiring/moreTab';
import { createHostSettingsPanel } from './settingsRows';
import { wireRoomLife, type RoomLife } from './wiring/roomLife';
import { wireErrandsUi, type ErrandsUi } from './wiring/errands';
import { openHostedCopy } from './wiring/hosted';
import { souvenirIcon } from '../room/textures';
import { showSaveNotice, watchSaveFailures } from '../ui/saveNotice';
import { createRoom } from '../room/room';
import { SfxBank } from '../audio/sfx';
import { wireMusic } from './wiring/music';
import { createSnapshotWriter, pickWidgetSink } from './wiring/widget';
import { gameHooks } from './gameHooks';
import type { GameHandle, MountOptions, Mounted, MountedGame, MountParts } from './mountTypes';
import { wireCatLooks, wireCats, type Cats } from './wiring/cats';
import { wireCodex } from './wiring/codexPanel';
import { wireBrewFeedback, wireSuspension } from './wiring/suspension';
export type { ExposedGame, GameHandle, MountedGame, MountOptions } from './mountTypes';

export const ROOM_SEED = 51838;

/** Whether the host's back end is keeping a stored save it must not overwrite. */
export function protectsStoredSave(backend: StorageBackend): boolean {
  return (backend as { protectingNewer?: unknown }).protectingNewer === true;
}

/** The save from its back end, and the scheduler that writes it back. */
async function openSave(options: MountOptions) {
  const backend = options.backend ?? (await openSaveBackend());
  const loaded = await backend.load();
  if (loaded.status === 'corrupt' || loaded.error) console.warn(`[save] ${loaded.status}: ${loaded.error ?? ''}`);
  const scheduler = new SaveScheduler(backend);
  scheduler.attachUnload(window, document);
  // The hide above starts the last write; the host waits until it is answered.
  answerHostHide(() => scheduler.flush());
  return { backend, loaded, scheduler };
}

/**
 * A "#move=" link in the address: read (and taken out of the address) before
 * the engine starts, so a brand-new café is replaced by the arriving one at
 * once, the loaded one kept as the move's backup.
 */
async function arriveByLink(
  loaded: SaveLoadResult,
  backup: MoveBackup,
): Promise<{ loaded: SaveLoadResult; arrival: MoveArrival }> {
  const arrival = await readMoveArrival({
    location: window.location,
    history: window.history,
    decode: (text) => decodeCafeCode(text),
    current: loaded.save,
  });
  if (arrival.action !== 'import' || !arrival.arriving) return { loaded, arrival };
  backup.keep(loaded.save);
  return { loaded: { ...loaded, save: arrival.arriving }, arrival };
}

/**
 * The engine over the loaded save; every change asks for a save, an arrived
 * café is written at once. `presence` answers the cats in the room.
 */
async function startEngine(
  loaded: SaveLoadResult,
  scheduler: SaveScheduler,
  arrived: boolean,
  presence: () => readonly string[],
): Promise<GameEngine> {
  const engine = new GameEngine({ save: loaded.save, presence });
  engine.on('change', (save) => scheduler.request(save));
  if (loaded.status === 'migrated' || arrived) scheduler.request(engine.save);
  if (arrived) await scheduler.flush();
  return engine;
}

/** The save's own language. */
async function applySaveLocale(save: ReadonlySave): Promise<void> {
  try {
    await setLocale(save.settings.locale as LocaleChoice);
  } catch (err) {
    console.warn('[mount] locale failed', err);
  }
}

/** The founding mark while the offer is open (again after a new café). */
function keepFoundingMark(engine: GameEngine): void {
  const founding = () => void engine.update((save) => markFounding(save, foundingOfferOpen()));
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
  registerBundledOutfitImages();
  // The sheets and the room's art decode side by side: the first picture waits for both.
  const [{ sheets, errors: sheetErrors }, room] = await Promise.all([
    loadCatSheets(),
    createRoom({
      stage,
      size: engine.save.cafe.size,
      placed: engine.save.cafe.placed.map((p) => ({ ...p })),
      rng: mulberry32(ROOM_SEED),
    }),
  ]);
  if (stage.baseWidth !== room.baseWidth || stage.baseHeight !== room.baseHeight)
    stage.setBaseSize(room.baseWidth, room.baseHeight);
  stage.requestRender();
  stage.world.addChild(room.view);
  if (engine.save.cafe.theme) room.setTheme(engine.save.cafe.theme);
  engine.on('theme', (style) => room.setTheme(style));
  return { room, sheets, sheetErrors };
}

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

/** Stages wired after the interface that the interface reads back lazily. */
interface LaterStages {
  life: () => RoomLife | null;
  errands: () => ErrandsUi | null;
}

/**
 * The HUD and the panels. Each panel's module hands `panels` its builder
 * (the codex, the coat designer and the souvenir shelf once their stages exist).
 */
function wirePanels(
  m: Mounted,
  cats: Cats,
  panels: Panels,
  later: LaterStages,
  more: MoreTab,
  guests: StreamGuests | null,
): InterfaceWiring {
  const { host, engine, scheduler, backend, hosted, sfx, room, options, live } = m;
  // The receipt, its picture and the gazette.
  const pictures = wirePictures({
    host,
    engine,
    panels,
    nameOf: (id) => contentCatalog.cats.find((c) => c.id === id)?.name ?? cats.nameOf(id),
    sheetFor: cats.sheetFor,
    snapshot: () => m.stage.snapshot(1),
    director: cats.director,
    syncDirector: cats.syncDirector,
    regularLine: () => later.life()?.regular.receiptLine() ?? null,
    seasonLine: () => later.life()?.seasons.receiptLine() ?? null,
    errands: () => later.errands(),
  });
  panels.provide('receipt', (o) => pictures.receipt(o));
  provideShopPanels(panels, {
    host,
    engine,
    room,
    sheetFor: cats.sheetFor,
    // The drawer's Style and Cats buttons press the navigation's entries, so they
    // take the drawer's place as the bar's own do; Bean history opens above it.
    openStyle: () => wiring.selectPanel('style'),
    openHistory: () => wiring.togglePanel('history'),
    openCodex: () => wiring.selectPanel('codex'),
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
  });
  const wiring: InterfaceWiring = wireInterface({
    host,
    engine,
    presentIds: () => cats.director.presentIds,
    feed: cats.feed,
    play: (cue) => sfx.play(cue),
    isSuspended: () => live.suspended,
    uiChanged: m.uiChanged,
    onHud: options.onHud,
    desktopNav: options.desktopNav,
    catchesPointer: options.catchesPointer,
    pointer: options.pointer,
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
    storage: { scheduler, backend, hosted },
    panels,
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
    room,
    actors: cats.actors,
    nameOf: cats.nameOf,
    syncDirector: cats.syncDirector,
    reward: (cue) => wiring.reward(cue),
    isSuspended: () => live.suspended,
    panels: wiring.panels,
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

export async function mountGame(options: MountOptions): Promise<MountedGame> {
  const { stage, host } = options;
  const opened = await openSave(options);
  const { backend, scheduler } = opened;
  const backup = new MoveBackup(pageStorage('local'));
  const { loaded, arrival } = await arriveByLink(opened.loaded, backup);
  // The cats in the room, once the presence director is there.
  let presentIds: () => readonly string[] = () => [];
  const engine = await startEngine(loaded, scheduler, arrival.action === 'import', () => presentIds());
  // Before anything is built on the save: the hosted copy may bring a newer café.
  const hosted = await openHostedCopy({ backend, engine, scheduler, arrived: arrival.action === 'import' });
  await applySaveLocale(engine.save);
  watchWholeWords(host.ownerDocument);
  keepFoundingMark(engine);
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
    hosted,
    engine,
    sfx,
    room,
    sheets,
    uiChanged,
    live: { suspended: false, debug: false, resetting: false },
    ui: () => ui!,
  };
  const looks = wireCatLooks(m);
  wireRoomEdits(m);
  const brews = wireBrewFeedback(m);
  const cats = wireCats(m, looks, brews.dropHeld);
  presentIds = () => cats.director.presentIds;
  // Chat guests, never inside the phone host. They join the cats by id while
  // in the room, so the strip's hit mask and counter drag treat them as cats.
  const guests: StreamGuests | null =
    options.streamMode && !isAndroidHost()
      ? createStreamGuests({ stage, room, coats: sheets, onCatsChanged: options.onCatsChanged, actors: cats.actors })
      : null;

  let life: RoomLife | null = null;
  const panels = new Panels(modalStack());
  const more = wireMoreTab({
    engine,
    scheduler,
    backend,
    hosted,
    backup,
    music: options.music === true,
    uiChanged,
    panels,
    toggleHelp: () => m.ui().togglePanel('help'),
  });
  let errands: ErrandsUi | null = null;
  const wiring = wirePanels(m, cats, panels, { life: () => life, errands: () => errands }, more, guests);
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
  wireCodex(m, cats, looks, wiring, life, errands);
  const { activity, sim } = wireActivity(m, wiring, life);
  const setHostSuspended = wireSuspension(m, cats, brews);
  if (options.widgetSnapshots) wireWidgetSnapshots(m);
  const music = options.music
    ? wireMusic({ engine, sfx, parent: options.musicButtonParent, className: options.musicButtonClass })
    : null;
  const parts: MountParts = {
    loaded,
    arrival,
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
  };
  return { game: gameHandle(m, parts), hooks: gameHooks(m, parts) };
}

/** What the page gets: its controls over the mounted game. */
function gameHandle(m: Mounted, p: MountParts): GameHandle {
  const { engine, scheduler, backend, room, stage } = m;
  const { cats, wiring, life, errands } = p;
  return {
    engine,
    room,
    actors: cats.actors,
    backend,
    setSuspended(on) {
      p.setHostSuspended(on);
      p.music?.setHostSuspended(on);
    },
    hud: () => wiring.hud(),
    needsAttention: () => wiring.needsAttention(),
    togglePanel: (name) => wiring.togglePanel(name),
    closeTopPanel: () => wiring.closeTopPanel(),
    closePanel: (id) => wiring.closePanel(id),
    music: p.music?.player ?? null,
    setMusicAllowed: (on) => p.music?.setAllowed(on),
    start() {
      cats.syncDirector();
      wiring.start();
      errands.afterStart();
      p.more.resumeAfterStart(p.arrival);
      p.more.newHome.offer({
        moments: wiring.moments,
        parent: document.body,
        hidden: () => wiring.panelOpen('build') || room.editMode,
        watch: (changed) => {
          wiring.panels.onChange(changed);
          room.on('changed', changed);
        },
      });
      // What became of a stored café this start could not use, and the way on.
      showSaveNotice({
        parent: document.body,
        backend: isProtectingBackend(backend) ? backend : null,
        loadStatus: p.loaded.status,
        saveNow: () => {
          scheduler.request(engine.save);
          return scheduler.flush();
        },
        onChange: m.uiChanged,
      });
      // Failing writes: the host's files get the save-failure card; a browser
      // that cannot keep the café gets its storage notice.
      if (backend.kind === 'host') watchSaveFailures({ parent: document.body, saves: scheduler, onChange: m.uiChanged });
      else {
        const notice = m.options.storageNotice ?? { parent: document.body, withPath: true };
        watchStorageNotice({ ...notice, backend, scheduler, hosted: m.hosted !== null });
      }
      life.start();
      m.uiChanged();
      cats.schedule();
      stage.requestRender();
    },
  };
}
