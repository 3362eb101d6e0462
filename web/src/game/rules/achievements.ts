// Achievements, the founding gift and the daily intention.
import type { ContentCatalog, SaveData, ReadonlySave } from './types';
import { isOwnCatId } from './ids';
import { isoOf } from './time';
import { contentText as content, messageText as t } from '../../core/i18n/port';

export interface AchievementDef {
  id: string;
  readonly title: string;
  readonly blurb: string;
  test(save: ReadonlySave, content: ContentCatalog): boolean;
}

function row(id: string, title: string, blurb: string, test: AchievementDef['test']): AchievementDef {
  return {
    id,
    get title() {
      return t(`achievements.${id}.title`, title);
    },
    get blurb() {
      return t(`achievements.${id}.blurb`, blurb);
    },
    test,
  };
}

const statusOf = (save: ReadonlySave, id: string) => save.cats[id]?.status;
const met = (save: ReadonlySave, id: string) => {
  const s = statusOf(save, id);
  return s === 'seen' || s === 'resident';
};

export const achievementList: readonly AchievementDef[] = [
  row('FIRST_CAT', 'A New Friend', 'A cat moved in.', (s, c) =>
    c.cats.some((cat) => !cat.starter && statusOf(s, cat.id) === 'resident'),
  ),
  row('THREE_RESIDENTS', 'Cozy Household', 'Three cats call the café home.', (s) => {
    let n = 0;
    for (const [id, cat] of Object.entries(s.cats)) if (cat.status === 'resident' && !isOwnCatId(id)) n++;
    return n >= 3;
  }),
  row('FOCUS_10H', 'Warm Cup', 'Ten hours of focus.', (s) => s.lifetime.focusSeconds >= 36_000),
  row('FOCUS_50H', 'Regular Hours', 'Fifty hours of focus.', (s) => s.lifetime.focusSeconds >= 180_000),
  row('FIRST_OUTFIT', 'Dressed Up', 'A first outfit joined the wardrobe.', (s) => s.ownedOutfits.length > 0),
  row(
    'FULL_CODEX',
    'Cat Collector',
    'Every cat in the codex has visited.',
    (s, c) => c.cats.length > 0 && c.cats.every((cat) => !!cat.season || met(s, cat.id)),
  ),
  row('CAFE_12', 'Room to Stretch', 'Your focus grew the café to 12×12.', (s) => s.cafe.size >= 12),
  row('RARE_CAT', 'Something Special', 'A rare cat dropped by.', (s, c) =>
    c.cats.some((cat) => cat.rarity === 'rare' && met(s, cat.id)),
  ),
  row('DECORATOR_25', 'Interior Designer', 'Placed 25 pieces in the café.', (s) => s.cafe.placed.length >= 25),
  row('BEST_FRIEND', 'Best Friends', 'Bond with a cat reached the top.', (s) =>
    Object.values(s.cats).some((cat) => cat.bond >= 100),
  ),
  row('MARATHON_BREW', 'Marathon Brew', 'A three-hour Warm brew streak.', (s) => (s.brewStreak?.seconds ?? 0) >= 10_800),
];

export function achievementById(id: string): AchievementDef | undefined {
  return achievementList.find((a) => a.id === id);
}

export function newAchievements(save: ReadonlySave, catalog: ContentCatalog): string[] {
  const have = new Set(save.achievements);
  const out: string[] = [];
  for (const a of achievementList) if (!have.has(a.id) && a.test(save, catalog)) out.push(a.id);
  return out;
}

// ---- founding ----

export function foundingOfferOpen(): boolean {
  return true;
}

export function markFounding(save: SaveData, offerOpen: boolean, now: number = Date.now()): boolean {
  if (save.founding || !offerOpen) return false;
  save.founding = { sinceIso: isoOf(now) };
  return true;
}

export function hasFounding(save: ReadonlySave): boolean {
  return !!save.founding;
}

export function foundingGrantOwned(outfit: { grant?: string | undefined } | undefined, save: ReadonlySave): boolean {
  return outfit?.grant === 'founding' && hasFounding(save);
}

export function foundingUnseen(save: ReadonlySave): boolean {
  return !!save.founding && !save.founding.seen;
}

export function markFoundingSeen(save: SaveData): void {
  if (save.founding) save.founding.seen = true;
}

export const foundingToast = {
  get head() {
    return t('founding.toastHead', 'Founding Regular');
  },
  get title() {
    return t('founding.toastTitle', 'A little apron for your cats');
  },
  get blurb() {
    const blurb = content('outfit.founding_apron.blurb', 'Here before the doors officially opened.');
    return t('founding.toastBlurb', '{blurb} It\u2019s in the Wardrobe.', { blurb });
  },
};

export function foundingMoveLine(): string {
  return t('founding.moveLine', 'Founding Regulars keep their apron when they move to Steam.');
}

// ---- daily intention ----

/** Minutes alone below an hour, whole hours as "{h}h", else hours and minutes. */
export function goalDuration(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (h === 0) return `${m}m`;
  return m === 0 ? `${h}h` : `${h}h ${m}m`;
}

export const intentionChoices: readonly { minutes: number; readonly label: string }[] = [0, 30, 60, 120, 240].map((minutes) => ({
  minutes,
  get label() {
    return minutes === 0 ? t('intention.off', 'Off') : goalDuration(minutes * 60);
  },
}));

export function intentionHudLine(todayFocusSeconds: number, minutes: number): string | null {
  if (!(minutes > 0)) return null;
  const goal = minutes * 60;
  const brewed = goalDuration(todayFocusSeconds);
  if (todayFocusSeconds >= goal) return t('intention.lineMet', 'Today\u2019s intention met · {brewed} brewed', { brewed });
  return t('intention.line', 'Today\u2019s intention · {brewed} of {goal}', { brewed, goal: goalDuration(goal) });
}

export function intentionToast(minutes: number) {
  return {
    head: t('intention.toastHead', 'Today\u2019s intention'),
    title: t('intention.toastTitle', 'Brewed'),
    blurb: t('intention.toastBlurb', 'You set out for {goal} and got there. Anything more is extra.', {
      goal: goalDuration(minutes * 60),
    }),
  };
}

export function intentionJustMet(save: ReadonlySave): boolean {
  const minutes = save.settings.intentionMinutes;
  return (
    minutes > 0 &&
    save.progress.todayFocusSeconds >= minutes * 60 &&
    (save.intentionMetDay === undefined || save.intentionMetDay < save.progress.dayKey)
  );
}

export function markIntentionMet(save: SaveData): void {
  save.intentionMetDay = save.progress.dayKey;
}
