// What every part of the game object shares: the live save and the
// catalogues, the events it publishes, its read-only views of the save, and
// the ledger its rules write. Plain TypeScript, as all of the rules.
import type { CafeStyle, CatState, ContentCatalog, FurnitureDef, SaveData, TxEntry } from './types';
import { defaultRng, type Rng } from './random';
import { isoOf } from './time';
import { addTransaction, beanMultiplier, emptyTransactions, hourlyCap, type TxInput } from './economy';
import {
  effectiveStreak,
  nextGrowthStep,
  streakSteps,
  streakView,
  type BrewPayload,
  type GrowthStep,
  type StreakView,
} from './streak';
import { placedLureTags, type VisitRecord } from './discovery';
import { StretchNudge } from './regular';
import { foundingGrantOwned, newAchievements } from './achievements';
import { rollGazetteWeeks, weekStart } from './gazette';
import { defaultCatalogues, normalizeStyle, outfitVariantOrDefault, type EngineCatalogues, type OutfitInfo } from './catalogues';
import { catEntry } from './bonds';
import type { EngineEventName, EngineEvents, EngineOptions } from './engineEvents';
import { ownedCount, sellableCount } from './shop';
import { saveView, type ReadonlySave } from '../save';
import { EngineBus, type Handler } from './engineBus';
import { pushUnique } from './absence';

export type TickStatus = 'paused' | 'brewing' | 'idle';

export abstract class EngineCore {
  /** The live save: only the rules write it. */
  protected live: SaveData;
  readonly catalogues: EngineCatalogues;
  readonly content: ContentCatalog;
  rng: Rng;
  now: () => number;
  readonly maxCafeSize: number;
  offlineVisitors: string[] = [];
  readonly nudges = new StretchNudge();
  lastTickStatus: TickStatus | null = null;

  protected readonly bus = new EngineBus(() => this.checkAchievements());
  private checking = false;
  protected readonly furnitureById: Map<string, FurnitureDef>;
  protected readonly catOrder: string[];
  protected readonly presence: () => readonly string[];
  /** When the gazette's week snapshots are next due (the next Monday's midnight); 0: at once. */
  protected nextGazetteRoll = 0;

  constructor(options: EngineOptions) {
    const base = options.catalogues ?? defaultCatalogues();
    this.catalogues = options.content ? { ...base, content: options.content } : base;
    this.content = this.catalogues.content;
    this.now = options.now ?? (() => Date.now());
    this.rng = options.rng ?? defaultRng(this.now());
    const sizes = this.catalogues.cafeSizes;
    const smallest = sizes[0] ?? 6;
    this.maxCafeSize = Math.max(smallest, ...this.catalogues.cafeSizePrices);
    this.furnitureById = new Map(this.content.furniture.map((f) => [f.id, f]));
    this.catOrder = this.content.cats.map((c) => c.id);
    this.presence = options.presence ?? (() => []);
    this.live = options.save;
    this.fillCatalogueCats(this.live);
  }

  /**
   * The save, read-only: outside the rules it changes through the engine's
   * operations or `update`. In tests and development builds a write through
   * it throws.
   */
  get save(): ReadonlySave {
    return saveView(this.live);
  }

  protected fillCatalogueCats(save: SaveData): void {
    for (const cat of this.content.cats) {
      if (!Object.hasOwn(save.cats, cat.id)) {
        save.cats[cat.id] = { status: 'unknown', visits: 0, bond: 0, outfit: {}, name: cat.name };
      }
    }
  }

  // ---- events ----

  on<K extends EngineEventName>(name: K, handler: Handler<K>): () => void {
    return this.bus.on(name, handler);
  }

  onAchievement(handler: Handler<'achievement'>): () => void {
    return this.on('achievement', handler);
  }

  /** Announces an event; its payload may hold live records of the save, so listeners get it behind the save's view. */
  protected deliver<K extends EngineEventName>(name: K, payload: EngineEvents[K]): void {
    this.bus.deliver(name, saveView(payload) as EngineEvents[K]);
  }

  private checkAchievements(): void {
    if (this.checking) return;
    this.checking = true;
    try {
      const ids = newAchievements(this.live, this.content);
      if (ids.length === 0) return;
      const at = isoOf(this.now());
      for (const id of ids) {
        this.live.achievements.push(id);
        this.live.unlockedAt[id] = at;
      }
      for (const id of ids) this.deliver('achievement', id);
      this.changed();
    } finally {
      this.checking = false;
    }
  }

  protected changed(): void {
    // The first change of a new week takes the week's snapshots, counting or not.
    this.rollGazette(this.now());
    this.bus.changed(this.save);
  }

  beginBatch(): void {
    this.bus.beginBatch();
  }

  endBatch(): void {
    this.bus.endBatch(() => this.save);
  }

  protected brewed(payload: BrewPayload): void {
    this.bus.brewed(payload);
  }

  touch(): void {
    this.changed();
  }

  /**
   * A change to the live save made by a rule the engine has no operation
   * for: `edit` applies it and answers false when it left the save as it was.
   * Announced like the engine's own changes, so the save is written and the
   * views refresh. Answers whether anything changed.
   */
  update(edit: (save: SaveData) => boolean | void): boolean {
    if (edit(this.live) === false) return false;
    this.changed();
    return true;
  }

  // ---- read-only values ----

  get multiplier(): number {
    return beanMultiplier(this.live, this.content);
  }

  get secondsUntilRoll(): number {
    return Math.max(0, this.live.progress.nextRollAtFocusSeconds - this.live.lifetime.focusSeconds);
  }

  streak(at: number = this.now()): StreakView {
    return streakView(this.live, at);
  }

  streakBonusAt(at: number = this.now()): number {
    return streakSteps(effectiveStreak(this.live, at)?.seconds ?? 0) / 10;
  }

  hourlyCapAt(at: number = this.now()): number {
    return hourlyCap(this.streakBonusAt(at));
  }

  get trackingEnabled(): boolean {
    return this.live.settings.trackingEnabled;
  }

  get needsFirstRun(): boolean {
    return !this.live.progress.firstRunSeen;
  }

  get featured(): readonly string[] {
    return this.live.cafe.featured ?? [];
  }

  get theme(): CafeStyle {
    return normalizeStyle(this.live.cafe.theme, this.catalogues.styles);
  }

  get nextGrowth(): GrowthStep | null {
    return nextGrowthStep(this.live.cafe.size, this.live.lifetime.focusSeconds, this.maxCafeSize, this.catalogues.cafeSizes);
  }

  protected get tx() {
    return (this.live.transactions ??= emptyTransactions());
  }

  lureTags(): string[] {
    return [...placedLureTags(this.live, this.content)];
  }

  furnitureDef(id: string): FurnitureDef | undefined {
    return this.furnitureById.get(id);
  }

  ownedCount(id: string): number {
    return ownedCount(this.live, id);
  }

  placedCount(id: string): number {
    return this.live.cafe.placed.filter((p) => p.defId === id).length;
  }

  canAfford(id: string): boolean {
    const def = this.furnitureDef(id);
    return !!def && this.live.beans >= def.price;
  }

  sellableCount(id: string): number {
    return sellableCount(this.live, id);
  }

  protected outfitDef(id: string): OutfitInfo | undefined {
    return this.catalogues.outfits.find((o) => o.id === id);
  }

  ownsOutfit(id: string): boolean {
    return this.live.ownedOutfits.includes(id) || foundingGrantOwned(this.outfitDef(id), this.live);
  }

  outfitColor(catId: string, outfitId: string): string | undefined {
    const def = this.outfitDef(outfitId);
    if (!def) return undefined;
    const colors = this.catEntry(catId)?.outfitColors;
    return outfitVariantOrDefault(def, colors && Object.hasOwn(colors, outfitId) ? colors[outfitId] : undefined);
  }

  ownsTheme(id: string): boolean {
    const def = this.catalogues.styles.find((s) => s.id === id);
    return !!def && (def.price === 0 || this.live.ownedThemes.includes(id));
  }
  /** The gazette's week snapshots, taken once per week boundary; whether the save changed. */
  protected rollGazette(wall: number): boolean {
    if (wall < this.nextGazetteRoll) return false;
    this.nextGazetteRoll = weekStart(wall, 1);
    return rollGazetteWeeks(this.live, wall);
  }

  // ---- ledger ----

  logTx(entry: TxInput): TxEntry {
    return this.logTxAt(this.now(), entry);
  }

  protected logTxAt(ms: number, entry: TxInput): TxEntry {
    return addTransaction(this.tx, ms, entry);
  }

  recordInLedger(visit: VisitRecord): void {
    const ledger = this.live.progress.ledger;
    pushUnique(ledger.visitors, visit.catId);
    if (visit.isNew) pushUnique(ledger.newCats, visit.catId);
  }

  /** The cat's own entry; ids such as "constructor" name no cat. */
  protected catEntry(id: string): CatState | undefined {
    return catEntry(this.live, id);
  }
}
