// The save and content shapes the rules read and write. The save records are
// the save model's own; the content shapes name only the fields the rules use,
// so small test catalogues and the full tables both fit.
export type {
  BrewStreak,
  CafeStyle,
  CatState,
  DeepReadonly,
  ErrandOut,
  ErrandReturn,
  HourlyEntry,
  PendingReceipt,
  PlacedItem,
  ReadonlySave,
  RegularState,
  SaveData,
  Settings,
  Transactions,
  TxEntry,
  TxKind,
} from '../save';

export type Rarity = 'common' | 'uncommon' | 'rare';

export interface CatDef {
  id: string;
  name: string;
  rarity: Rarity;
  lures: readonly string[];
  staysAfterVisits: number;
  minFocusMinutes: number;
  starter: boolean;
  requires?: readonly string[];
  season?: string;
}
export interface FurnitureDef {
  id: string;
  name: string;
  price: number;
  lureTags: readonly string[];
  category: string;
  starter?: boolean;
  season?: string;
}
export interface ContentCatalog {
  cats: readonly CatDef[];
  furniture: readonly FurnitureDef[];
}

export interface PlaceDef {
  id: string;
  name: string;
  doing: string;
}
export interface SouvenirDef {
  id: string;
  name: string;
  place: string;
  line: string;
  season?: string;
}
export interface SouvenirCatalog {
  places: readonly PlaceDef[];
  souvenirs: readonly SouvenirDef[];
}
