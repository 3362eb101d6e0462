// The save and content shapes the rules read and write.
export type CatStatus = 'unknown' | 'seen' | 'resident';

export interface CatState {
  status: CatStatus;
  visits: number;
  bond: number;
  outfit: { head?: string; neck?: string; face?: string };
  name: string;
  outfitColors?: Record<string, string>;
}

export interface SessionLedger {
  fromIso: string | null;
  focusSeconds: number;
  beans: number;
  visitors: string[];
  newCats: string[];
}

export interface Progress {
  dayKey: string;
  todayFocusSeconds: number;
  beanCarry: number;
  nextRollAtFocusSeconds: number;
  petsToday: Record<string, number>;
  firstRunSeen: boolean;
  ledger: SessionLedger;
  playToday?: Record<string, number>;
}

export interface HourlyEntry { hourIso: string; beans: number; focusSeconds: number }
export interface DailyEntry { day: string; beans: number; focusSeconds: number }
export type TxKind = 'buy' | 'sell' | 'outfit' | 'expand' | 'feed' | 'gift' | 'grant';
export interface TxEntry { ts: string; kind: TxKind; label: string; amount: number; dev?: boolean }
export interface Transactions {
  hourly: HourlyEntry[];
  daily: DailyEntry[];
  entries: TxEntry[];
  lifetimeSpent: number;
  lifetimeRefunded: number;
}

export interface BrewStreak { seconds: number; lastActiveIso: string; gifts: number }

export interface RegularState {
  catId?: string;
  shifts: Record<string, number>;
  day?: string;
  clockInIso?: string;
  clockInCat?: string;
  lastActiveIso?: string;
  phase: 'off' | 'working' | 'break';
}

export interface ErrandOut { catId: string; place: string; startIso: string; dueFocus: number; dueIso: string; seed: number }
export interface ErrandReturn {
  catId: string; place: string; souvenir: string; dup: boolean; beans: number; atIso: string; away: boolean;
}
export interface FoundSouvenir { at: string; by: string; n: number }
export interface ErrandsState {
  out: ErrandOut[];
  nextAtFocus: number;
  count: number;
  found: Record<string, FoundSouvenir>;
  unseen: ErrandReturn[];
}

export interface ReceiptGift { kind: 'beans' | 'decor'; id?: string; amount?: number }
export interface PendingReceipt {
  fromIso: string; toIso: string; focusSeconds: number; beans: number;
  visitors: string[]; newCats: string[]; gifts: ReceiptGift[];
}

export interface PlacedItem {
  uid: string; defId: string; gx: number; gy: number; flip: boolean;
  facing?: 0 | 1 | 2 | 3; wall?: 'left' | 'right'; on?: string; mountY?: number;
}

export interface CafeStyle { wallColor: string; wallpaper: string; floor: string; trim: string }

export interface CafeState {
  size: number;
  placed: PlacedItem[];
  theme?: CafeStyle;
  featured?: string[];
  away?: string[];
}

export interface Settings {
  trackingEnabled: boolean;
  hideOnFullscreen: boolean;
  stretchNudge: boolean;
  theme: 'auto' | 'day' | 'night';
  startWithOS: boolean;
  volume: number;
  muted: boolean;
  beanPopSound: 'every' | 'occasional' | 'off';
  beanPopAnimation: boolean;
  musicOn: boolean;
  musicVolume: number;
  calmMotion: boolean;
  largeText: boolean;
  intentionMinutes: number;
  highContrast: boolean;
  locale: string;
  updateNotify?: boolean;
  keepPlacing: boolean;
}

export interface FoundingMark { sinceIso: string; seen?: boolean }

export interface SaveData {
  version: 2;
  createdAt: string;
  lastSeenAt: string;
  beans: number;
  lifetime: { focusSeconds: number; beansEarned: number; visits: number; pets: number };
  hourBucket: { hourStartIso: string; beansThisHour: number };
  window: unknown;
  ownedOutfits: string[];
  cats: Record<string, CatState>;
  pendingReceipt?: PendingReceipt;
  settings: Settings;
  achievements: string[];
  unlockedAt: Record<string, string>;
  progress: Progress;
  transactions: Transactions;
  cafe: CafeState;
  ownedFurniture: Record<string, number>;
  purchased: Record<string, number>;
  ownedThemes: string[];
  brewStreak?: BrewStreak;
  regular?: RegularState;
  customCats?: unknown[];
  errands?: ErrandsState;
  founding?: FoundingMark;
  gazette?: unknown;
  intentionMetDay?: string;
  seasons?: { greeted: string[]; kept: string[] };
}

export type Rarity = 'common' | 'uncommon' | 'rare';

export interface CatDef {
  id: string; name: string; rarity: Rarity; lures: string[]; staysAfterVisits: number;
  minFocusMinutes: number; starter: boolean; requires?: string[]; season?: string;
}
export interface FurnitureDef {
  id: string; name: string; price: number; lureTags: string[]; category: string; starter?: boolean; season?: string;
}
export interface ContentCatalog { cats: readonly CatDef[]; furniture: readonly FurnitureDef[] }

export interface PlaceDef { id: string; name: string; doing: string }
export interface SouvenirDef { id: string; name: string; place: string; line: string; season?: string }
export interface SouvenirCatalog { places: readonly PlaceDef[]; souvenirs: readonly SouvenirDef[] }
