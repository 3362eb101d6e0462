// What a page gives `mountGame` and gets back, and the record its stages share.
import type { PointerTruth } from '../core/pointerTruth';
import type { SimulatedActivitySource, ActivitySource } from '../core/activity';
import type { StorageBackend } from '../storage/backends';
import type { SaveScheduler } from '../storage/scheduler';
import type { GameEngine, PresenceDirector } from '../game/rules';
import type { SaveLoadResult } from '../game/save';
import type { CatActor } from '../stage/catActor';
import type { CatSheet } from '../stage/catSheet';
import type { OwnCatSheets } from '../stage/ownCatSheets';
import type { Stage } from '../stage/stage';
import type { StreamSession } from '../stream/session';
import type { InterfaceWiring } from './wiring/interface';
import type { PanelId, PlainPanelId } from './wiring/panels';
import type { RoomLife } from './wiring/roomLife';
import type { ErrandsUi } from './wiring/errands';
import type { HudState } from '../ui';
import type { IsoRoom } from '../room/room';
import type { SfxBank } from '../audio/sfx';
import type { MusicPlayer } from '../audio/player';
import type { MoveArrival } from '../game/persistence/moving';
import type { StreamGuests } from '../stream/scene';
import type { CatLooks, Cats } from './wiring/cats';
import type { MoreTab } from './wiring/moreTab';
import type { MusicWiring } from './wiring/music';
import type { HostedCopy } from './wiring/hosted';

export interface MountOptions {
  stage: Stage;
  host: HTMLElement;
  activity?: ActivitySource;
  hiddenIsIdle?: boolean;
  simulated?: boolean;
  autoFocus?: boolean;
  streamMode?: boolean;
  desktopNav?: boolean;
  /** Whether the window catches the pointer at a page point (the strip's click-through lets it go elsewhere). */
  catchesPointer?: (x: number, y: number) => boolean;
  /** Where the pointer really is, when the page has someone who sees it whole (the strip's host). */
  pointer?: PointerTruth;
  /** The procedural music and its button (the strip has none). */
  music?: boolean;
  musicButtonParent?: HTMLElement;
  musicButtonClass?: string;
  /** The peek bar stays open while no panel is open. */
  peekPinned?: boolean;
  /** Phone wording and phone reward cues. */
  phoneCopy?: boolean;
  /** Where the storage notice goes (the page's body by default), and whether the page has the menu it names. */
  storageNotice?: { parent: HTMLElement; withPath: boolean };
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

/** What the page holds of the mounted game: its parts, the panels and the suspension it drives, and the start. */
export interface GameHandle {
  engine: GameEngine;
  room: IsoRoom;
  actors: Map<string, CatActor>;
  backend: StorageBackend;
  setSuspended(on: boolean): void;
  hud(): HudState;
  needsAttention(): boolean;
  togglePanel(name: string): void;
  closeTopPanel(): boolean;
  /** False when it was not open. */
  closePanel(id: PanelId): boolean;
  /** The music player, on pages that mount music. */
  music: MusicPlayer | null;
  setMusicAllowed(on: boolean): void;
  start(): void;
}

/** What the browser tests and the preview page's developer tools reach beyond the page's handle. */
export interface GameHooks {
  director: PresenceDirector;
  scheduler: SaveScheduler;
  /** How the save loaded. */
  loadStatus: SaveLoadResult['status'];
  sim: SimulatedActivitySource | null;
  sheetErrors: string[];
  schedule(): void;
  setDebug(on: boolean): void;
  uiElements(): Element[];
  resetSave(): Promise<void>;
  readonly suspended: boolean;
  /** Opens a panel of the table in `wiring/panels.ts` that needs no arguments. */
  openPanel(id: PlainPanelId): void;
  panelOpen(id: PanelId): boolean;
  /** The browser focus tracker when it is the activity source, else null. */
  activity: ActivitySource | null;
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
  /** The developer tools' bean grant. */
  addBeansForTesting(n: number): void;
}

/** The handle and the hooks: the page keeps the first and puts both on its window for the tests. */
export interface MountedGame {
  game: GameHandle;
  hooks: GameHooks;
}

/** What the page puts on its window: the handle's members and the hooks' in one record. */
export type ExposedGame = GameHandle & GameHooks;

/** The pieces the mount built, from which the handle and the hooks are made. */
export interface MountParts {
  loaded: SaveLoadResult;
  arrival: MoveArrival;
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

export interface CatFrame {
  src: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

/** What the mount's stages share once the save, engine, sounds and room exist. */
export interface Mounted {
  options: MountOptions;
  stage: Stage;
  host: HTMLElement;
  backend: StorageBackend;
  scheduler: SaveScheduler;
  /** The hosted per-user copy, where the platform opened one. */
  hosted: HostedCopy | null;
  engine: GameEngine;
  sfx: SfxBank;
  room: IsoRoom;
  sheets: CatSheet[];
  uiChanged: () => void;
  /** Suspension and debug state, read by every reaction. */
  live: { suspended: boolean; debug: boolean; resetting: boolean };
  /** The interface, once wired (room reactions fire only after start). */
  ui: () => InterfaceWiring;
}
