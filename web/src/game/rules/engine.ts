// The one game object: owns the live save, applies ticks, resumes and player
// actions in a fixed order, and publishes what changed. Plain TypeScript, so
// the rules run the same under tests, tools and every page.
import type {
  CafeStyle,
  CatState,
  ContentCatalog,
  ErrandReturn,
  FurnitureDef,
  PendingReceipt,
  PlacedItem,
  SaveData,
  Settings,
  TxEntry,
} from './types';
import { defaultRng, type Rng } from './random';
import { isoOf, parseTime } from './time';
import {
  accrueFocus,
  addTransaction,
  beanMultiplier,
  grantBeans,
  emptyTransactions,
  hourlyCap,
  recordHourly,
  type TxInput,
} from './economy';
import {
  advanceStreak,
  effectiveStreak,
  grownSize,
  nextGrowthStep,
  streakSteps,
  streakView,
  type BrewPayload,
  type GrowthStep,
  type StreakView,
} from './streak';
import { discoveryRolls, offlineVisits, placedLureTags, type VisitRecord } from './discovery';
import { stepErrands, takeErrandReturns } from './errands';
import { pickRegularCat, StretchNudge } from './regular';
import { foundingGrantOwned, intentionJustMet, markIntentionMet, newAchievements } from './achievements';
import { rollGazetteWeeks, weekStart } from './gazette';
import {
  defaultCatalogues,
  normalizeStyle,
  outfitVariantOrDefault,
  type EngineCatalogues,
  type OutfitInfo,
  type OutfitSlot,
} from './catalogues';
import { messageText as t } from '../../core/i18n/port';
import { applySettingsPatch } from './settingsPatch';
import { catEntry, FEED_COST, feedCats, petCat, playWithCat } from './bonds';
import type { ActivitySourceLike, EngineEventName, EngineEvents, EngineOptions, TickOptions } from './engineEvents';
import { clearInvitations, inviteCat, uninviteCat } from './featured';
import { colourOutfit, wearOutfit } from './wardrobe';
import { syncLayout, type LayoutResult } from './layout';
import { buyFurniture, buyOutfit, buyStyle, ownedCount, restyle, sameStyle, sellableCount, sellFurniture } from './shop';
import { emptyLedger, newSave, saveView, type CustomCat, type DeepReadonly, type ReadonlySave } from '../save';
import { createOwnCat, editOwnCat, reconcileOwnCats } from '../content/ownCats';
import { normalizeCoat, type Coat } from '../content/coats';

import { EngineBus, type Handler } from './engineBus';
import { absenceEnd, awaySeconds, ledgerReceipt, ledgerSpan, pushUnique, RESUME_MIN_SECONDS } from './absence';

// Counting ticks come once a second while the player is there; a minute
// without one means the player was away and this tick is the return.
const RETURN_GAP_MS = 60_000;
export { FEED_COST } from './bonds';
// The beans a new café is tipped when its first run is acknowledged.
const WELCOME_TIP = 25;

export type { ActivitySourceLike, EngineEventName, EngineEvents, EngineOptions, TickOptions } from './engineEvents';

export type { LayoutResult } from './layout';

export type TickStatus = 'paused' | 'brewing' | 'idle';

export class GameEngine {
  /** The live save: only the rules write it. */
  private live: SaveData;
  readonly catalogues: EngineCatalogues;
  readonly content: ContentCatalog;
  rng: Rng;
  now: () => number;
  readonly maxCafeSize: number;
  offlineVisitors: string[] = [];
  readonly nudges = new StretchNudge();
  lastTickStatus: TickStatus | null = null;

  private readonly bus = new EngineBus(() => this.checkAchievements());
  private checking = false;
  private readonly furnitureById: Map<string, FurnitureDef>;
  private readonly catOrder: string[];
  private readonly presence: () => readonly string[];
  /** When the gazette's week snapshots are next due (the next Monday's midnight); 0: at once. */
  private nextGazetteRoll = 0;
  /**
   * The wall time of the tick that ended an absence, while it is the newest
   * counting tick. The desktop host ticks the return before it reports the
   * absence, so by then `lastSeenAt` already marks the return, not the start.
   */
  private returnedAt: number | null = null;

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

  private fillCatalogueCats(save: SaveData): void {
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
  private deliver<K extends EngineEventName>(name: K, payload: EngineEvents[K]): void {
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

  private changed(): void {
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

  private brewed(payload: BrewPayload): void {
    this.bus.brewed(payload);
  }

  attach(source: ActivitySourceLike, options: TickOptions = {}): () => void {
    const offs = [
      source.onTick((active, wall) => this.tick(active, wall, options)),
      source.onResume((seconds) => {
        this.resume(seconds);
      }),
    ];
    if (source.onBatch) offs.push(source.onBatch((start) => (start ? this.beginBatch() : this.endBatch())));
    return () => {
      for (const off of offs) off();
    };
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

  private get tx() {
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

  private outfitDef(id: string): OutfitInfo | undefined {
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

  // ---- time ----

  tick(active: boolean, wallMs: number, options: TickOptions = {}): void {
    const save = this.live;
    // A tick without a usable time counts at the engine's clock rather than
    // writing an invalid date into the save.
    const wall = Number.isFinite(wallMs) ? wallMs : this.now();
    const trackingOff = !save.settings.trackingEnabled && !options.simulated;
    this.lastTickStatus = trackingOff ? 'paused' : active ? 'brewing' : 'idle';
    if (!active || trackingOff) return;
    // The week's snapshot comes before this tick's visits and bonds.
    this.rollGazette(wall);

    const focusBefore = save.lifetime.focusSeconds;
    const earnedBefore = save.lifetime.beansEarned;
    const stepsBefore = streakSteps(effectiveStreak(save, wall)?.seconds ?? 0);
    const streak = advanceStreak(save, 1, wall);
    const stepsNow = streakSteps(save.brewStreak?.seconds ?? 0);
    accrueFocus(save, 1, wall, this.multiplier, stepsNow / 10);
    const earned = save.lifetime.beansEarned - earnedBefore;
    recordHourly(this.tx, wall, earned, save.lifetime.focusSeconds - focusBefore);

    for (const gift of streak.milestones) {
      const hours = Math.round(gift.seconds / 3600);
      const label = t('coreGame.txStreak', 'Warm brew: {hours} h streak', { hours });
      grantBeans(save, wall, { kind: 'gift', label, amount: gift.beans });
      save.progress.ledger.beans += gift.beans;
      this.deliver('brewMilestone', { hours, beans: gift.beans });
    }
    this.brewed({
      beans: earned,
      stepUp: !streak.reset && stepsNow > stepsBefore,
      milestone: streak.milestones.length > 0,
      summary: false,
    });
    const seenBefore = parseTime(save.lastSeenAt);
    this.returnedAt = Number.isFinite(seenBefore) && wall - seenBefore >= RETURN_GAP_MS ? wall : null;
    save.lastSeenAt = isoOf(wall);

    const visits = discoveryRolls(save, this.content, this.rng, wall);
    for (const v of visits) this.recordInLedger(v);
    for (const v of visits) this.deliver('visit', v);

    this.runErrands(wall, true);
    if (this.nudges.tick(true, wall, save.settings.stretchNudge)) this.deliver('nudge', null);
    this.grow();
    this.checkIntention();
    this.changed();
  }

  /** The day's intention, met for the first time today: recorded, then announced for the views to cheer. */
  private checkIntention(): void {
    if (!intentionJustMet(this.live)) return;
    markIntentionMet(this.live);
    this.deliver('intention', { minutes: this.live.settings.intentionMinutes });
  }

  /** Takes the gazette's week snapshots when a week began since they were last taken; whether the save changed. */
  rollWeek(): boolean {
    if (!this.rollGazette(this.now())) return false;
    this.changed();
    return true;
  }

  /** The gazette's week snapshots, taken once per week boundary; whether the save changed. */
  private rollGazette(wall: number): boolean {
    if (wall < this.nextGazetteRoll) return false;
    this.nextGazetteRoll = weekStart(wall, 1);
    return rollGazetteWeeks(this.live, wall);
  }

  resume(secondsAway: number): DeepReadonly<PendingReceipt> | null {
    const s = awaySeconds(secondsAway);
    if (s < RESUME_MIN_SECONDS) return null;
    const save = this.live;
    const now = this.now();
    // Announced with the resume's own change below.
    this.rollGazette(now);
    const visits = offlineVisits(save, this.content, s, this.rng, now);
    for (const v of visits) {
      pushUnique(this.offlineVisitors, v.catId);
      this.recordInLedger(v);
    }
    const lastSeenEnd = absenceEnd(this.returnedAt, save.lastSeenAt, s, now);
    this.returnedAt = null;
    this.runErrands(Math.max(now, Number.isFinite(lastSeenEnd) ? lastSeenEnd : 0), false);

    const { from, end } = ledgerSpan(save, s, now, lastSeenEnd);
    const ledger = save.progress.ledger;
    if (ledger.focusSeconds === 0 && ledger.visitors.length === 0) {
      // Nothing to report, but the absence is used up: a reload after the
      // same gap must not roll its offline visits again.
      save.lastSeenAt = isoOf(end);
      this.changed();
      return null;
    }
    const receipt = ledgerReceipt(save, from, end);
    save.pendingReceipt = receipt;
    save.progress.ledger = emptyLedger();
    save.lastSeenAt = isoOf(end);
    for (const v of visits) this.deliver('visit', v);
    this.deliver('receipt', receipt);
    this.changed();
    return saveView(receipt);
  }

  launch(): DeepReadonly<PendingReceipt> | null {
    const rolled = this.rollGazette(this.now());
    if (this.grow() || rolled) this.changed();
    const stored = this.live.pendingReceipt;
    if (stored) {
      this.deliver('receipt', stored);
      return saveView(stored);
    }
    const lastSeen = parseTime(this.live.lastSeenAt);
    if (!Number.isFinite(lastSeen)) return null;
    return this.resume((this.now() - lastSeen) / 1000);
  }

  collect(): void {
    const receipt = this.live.pendingReceipt;
    if (!receipt) return;
    const now = this.now();
    for (const gift of receipt.gifts) {
      if (gift.kind === 'beans' && gift.amount) {
        grantBeans(this.live, now, { kind: 'gift', label: t('coreGame.txCatGift', 'Gift from the cats'), amount: gift.amount });
      } else if (gift.kind === 'decor' && gift.id && this.furnitureById.has(gift.id)) {
        this.live.ownedFurniture[gift.id] = this.ownedCount(gift.id) + 1;
      }
    }
    delete this.live.pendingReceipt;
    this.offlineVisitors = [];
    this.deliver('collect', receipt);
    this.changed();
  }

  runErrands(wall: number, live: boolean): void {
    const regular = pickRegularCat(this.live.regular, this.live.cats, this.catOrder);
    const step = stepErrands(this.live, wall, {
      focusing: live,
      live,
      present: this.presence(),
      keepHome: regular ? [regular] : [],
      catalogue: this.catalogues.souvenirs,
    });
    if (step.departed.length > 0 || step.returned.length > 0) {
      this.deliver('errand', { departed: step.departed, returned: step.returned, live });
    }
  }

  seeArrivals(filter?: (r: ErrandReturn) => boolean): ErrandReturn[] {
    const taken = takeErrandReturns(this.live, filter);
    if (taken.length > 0) this.changed();
    return taken;
  }

  grow(): boolean {
    const cafe = this.live.cafe;
    const size = grownSize(cafe.size, this.live.lifetime.focusSeconds, this.maxCafeSize);
    if (size === cafe.size) return false;
    cafe.size = size as typeof cafe.size;
    this.logTx({ kind: 'expand', label: t('coreGame.txGrew', 'Café grew to {size}×{size}', { size }), amount: 0 });
    this.deliver('expand', size);
    return true;
  }

  // ---- ledger ----

  logTx(entry: TxInput): TxEntry {
    return this.logTxAt(this.now(), entry);
  }

  private logTxAt(ms: number, entry: TxInput): TxEntry {
    return addTransaction(this.tx, ms, entry);
  }

  recordInLedger(visit: VisitRecord): void {
    const ledger = this.live.progress.ledger;
    pushUnique(ledger.visitors, visit.catId);
    if (visit.isNew) pushUnique(ledger.newCats, visit.catId);
  }

  // ---- cats ----

  /** The cat's own entry; ids such as "constructor" name no cat. */
  private catEntry(id: string): CatState | undefined {
    return catEntry(this.live, id);
  }

  feed(catIds: readonly string[]): boolean {
    const label = feedCats(this.live, catIds);
    if (label === null) return false;
    this.logTx({ kind: 'feed', label, amount: -FEED_COST });
    this.changed();
    return true;
  }

  pet(catId: string, at: number = this.now()): boolean {
    const bonded = petCat(this.live, catId, at);
    if (bonded === null) return false;
    this.changed();
    return bonded;
  }

  playBond(catId: string, at: number = this.now()): boolean {
    if (!playWithCat(this.live, catId, at)) return false;
    this.changed();
    return true;
  }

  /** Invites a cat; `ahead` puts it in front of the cats invited before it. */
  featureCat(id: string, options: { ahead?: boolean } = {}): boolean {
    return this.applied(inviteCat(this.live, id, options.ahead));
  }

  /** A rule's outcome: announces a change and answers whether the request stood. */
  private applied(outcome: { ok: boolean; changed: boolean }): boolean {
    if (outcome.changed) this.changed();
    return outcome.ok;
  }

  unfeatureCat(id: string): boolean {
    return this.applied(uninviteCat(this.live, id));
  }

  clearFeatured(): boolean {
    return this.applied(clearInvitations(this.live));
  }

  // ---- outfits ----

  buyOutfit(id: string): boolean {
    return this.bought(buyOutfit(this.live, this.outfitDef(id), this.now()), 'outfit', id);
  }

  /** Logs a purchase the shop rules made and announces it. */
  private bought(tx: TxInput | null, kind: EngineEvents['purchase']['kind'], id: string): boolean {
    if (!tx) return false;
    this.logTx(tx);
    this.deliver('purchase', { kind, id });
    this.changed();
    return true;
  }

  private resident(catId: string): CatState | undefined {
    const cat = this.catEntry(catId);
    return cat?.status === 'resident' ? cat : undefined;
  }

  setOutfit(catId: string, slot: OutfitSlot, outfitId: string | null): boolean {
    const def = outfitId === null ? undefined : this.outfitDef(outfitId);
    const owned = outfitId !== null && this.ownsOutfit(outfitId);
    return this.dressed(catId, wearOutfit(this.resident(catId), slot, outfitId, def, owned));
  }

  /** A wardrobe rule's outcome: a changed look re-dresses the cat on stage. */
  private dressed(catId: string, outcome: { ok: boolean; changed: boolean }): boolean {
    if (outcome.changed) {
      this.deliver('outfit', { catId });
      this.changed();
    }
    return outcome.ok;
  }

  setOutfitColor(catId: string, outfitId: string, variantId: string): boolean {
    const current = this.outfitColor(catId, outfitId);
    const outcome = colourOutfit(this.resident(catId), this.outfitDef(outfitId), this.ownsOutfit(outfitId), current, variantId);
    return this.dressed(catId, outcome);
  }

  // ---- styles ----

  buyTheme(id: string): boolean {
    const def = this.catalogues.styles.find((s) => s.id === id);
    return this.bought(buyStyle(this.live, def, this.ownsTheme(id)), 'theme', id);
  }

  applyTheme(partial: Partial<CafeStyle>): boolean {
    const next = restyle(this.theme, partial, (id) => this.ownsTheme(id));
    if (!next) return false;
    const same = sameStyle(next, this.theme);
    if (same && this.live.cafe.theme) return true;
    this.live.cafe.theme = next;
    if (!same) {
      this.deliver('theme', next);
      this.changed();
    }
    return true;
  }

  // ---- furniture ----

  buy(id: string): boolean {
    return this.bought(buyFurniture(this.live, this.furnitureDef(id), this.now()), 'furniture', id);
  }

  sellBack(id: string): boolean {
    const tx = sellFurniture(this.live, this.furnitureDef(id));
    if (!tx) return false;
    this.logTx(tx);
    this.changed();
    return true;
  }

  placeFromInventory(item: PlacedItem): boolean {
    return this.syncLayout([...this.live.cafe.placed, item]).rejected.length === 0;
  }

  moveItem(item: PlacedItem): boolean {
    if (!this.live.cafe.placed.some((p) => p.uid === item.uid)) return false;
    this.syncLayout(this.live.cafe.placed.map((p) => (p.uid === item.uid ? item : p)));
    return true;
  }

  returnToInventory(uid: string): boolean {
    if (!this.live.cafe.placed.some((p) => p.uid === uid)) return false;
    this.syncLayout(this.live.cafe.placed.filter((p) => p.uid !== uid));
    return true;
  }

  syncLayout(list: readonly PlacedItem[]): LayoutResult {
    const { result, changed } = syncLayout(this.live, (defId) => this.furnitureById.has(defId), list);
    if (changed) this.changed();
    return result;
  }

  // ---- settings and saves ----

  updateSettings(patch: Partial<Settings>): boolean {
    if (!applySettingsPatch(this.live, patch)) return false;
    this.deliver('settings', this.live.settings);
    this.changed();
    return true;
  }

  acknowledgeFirstRun(): void {
    const save = this.live;
    if (!save.progress.firstRunSeen && save.lifetime.beansEarned === 0 && save.beans === 0) {
      save.beans += WELCOME_TIP;
      this.logTx({ kind: 'gift', label: t('coreGame.txWelcomeTip', 'Welcome tip from the café'), amount: WELCOME_TIP });
    }
    save.progress.firstRunSeen = true;
    save.settings.trackingEnabled = true;
    this.grow();
    this.changed();
  }

  replaceSave(save: SaveData): void {
    this.fillCatalogueCats(save);
    this.live = save;
    this.offlineVisitors = [];
    this.nextGazetteRoll = 0;
    this.rollGazette(this.now());
    // Reset listeners may fit the new save to the page (the founding mark,
    // own cats); their edits go out with the reset's one change, after all
    // of them have seen the new save.
    this.beginBatch();
    this.deliver('reset', this.save);
    this.bus.holdChange();
    this.endBatch();
  }

  // ---- the player's own cats ----

  /** Creates one of the player's own cats; undefined when the name is refused or the limit is reached. */
  addOwnCat(coat: Coat, name: unknown): DeepReadonly<CustomCat> | undefined {
    const cat = createOwnCat(this.live, normalizeCoat(coat), name, this.now());
    if (cat) this.changed();
    return cat && saveView(cat);
  }

  /** Renames or recolours an own cat; false when there is no such cat or the name is refused. */
  editOwnCat(id: string, change: { name?: unknown; coat?: Coat }): boolean {
    const coat = change.coat ? normalizeCoat(change.coat) : undefined;
    if (!editOwnCat(this.live, id, { name: change.name, ...(coat ? { coat } : {}) })) return false;
    this.changed();
    return true;
  }

  /** Keeps the cats map in step with the own-cat list; whether the save changed. */
  reconcileOwnCats(): boolean {
    if (!reconcileOwnCats(this.live)) return false;
    this.changed();
    return true;
  }

  /** Starts a fresh café; the player's music choice carries over, as on a new café. */
  reset(): void {
    const fresh = newSave(this.now());
    const { musicOn, musicVolume } = this.live.settings;
    Object.assign(fresh.settings, { musicOn, musicVolume });
    this.replaceSave(fresh);
  }
}
