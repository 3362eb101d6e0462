// The one game object: owns the live save, applies ticks, resumes and player
// actions in a fixed order, and publishes what changed. Plain TypeScript, so
// the rules run the same under tests, tools and every page.
import type { CafeStyle, CatState, PlacedItem, SaveData, Settings } from './types';
import type { TxInput } from './economy';
import type { OutfitSlot } from './catalogues';
import { messageText as t } from '../../core/i18n/port';
import { applySettingsPatch } from './settingsPatch';
import { FEED_COST, feedCats, petCat, playWithCat } from './bonds';
import type { EngineEvents } from './engineEvents';
import { clearInvitations, inviteCat, uninviteCat } from './featured';
import { colourOutfit, wearOutfit } from './wardrobe';
import { syncLayout, type LayoutResult } from './layout';
import { buyFurniture, buyOutfit, buyStyle, restyle, sameStyle, sellFurniture } from './shop';
import { newSave, saveView, type CustomCat, type DeepReadonly } from '../save';
import { createOwnCat, editOwnCat, reconcileOwnCats } from '../content/ownCats';
import { normalizeCoat, type Coat } from '../content/coats';
import { ClockEngine } from './engineClock';

export { FEED_COST } from './bonds';
// The beans a new café is tipped when its first run is acknowledged.
const WELCOME_TIP = 25;

export type { EngineEventName, EngineEvents } from './engineEvents';
export type { LayoutResult } from './layout';

/** The player's actions on the café; time passing and the shared state come from the classes below it. */
export class GameEngine extends ClockEngine {
  // ---- cats ----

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
