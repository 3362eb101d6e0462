// What the gazette prints: headline and deck, the cat of the week, the chart
// texts, the news and the classifieds, all fixed English in capitals, plus the
// picture's alternative text, file name and the history panel's link.
import { joinPhrases } from '../../core/i18n';
import { seasonGazetteLines } from '../../game/content/seasons';
import type { GazetteData } from '../../game/rules/gazette';
import { pixelTextWidth, wrapPixelText } from '../../stage/pixelFont';
import { FOOTER_TEXT, groupedCount, MONTHS, printedName } from '../receipt/card';

export interface GazetteTexts {
  kicker: string;
  title: string;
  issue: string;
  price: string;
  dates: string;
  headline: string;
  deck: string;
  catHeading: string;
  catName: string;
  catReason: string;
  chartHeading: string;
  chartTotal: string;
  bestDay: string;
  photoCaption: string;
  newsHeading: string;
  news: string[];
  adsHeading: string;
  ads: string[];
  footer: string;
}

const QUIET: readonly [string, string][] = [
  ['A SLOW, COZY WEEK AT THE CAFÉ', 'THE CATS NAPPED IN SHIFTS. NOBODY MINDED.'],
  ['ALL QUIET ON THE WINDOWSILL', 'SUNBEAMS WERE FOLLOWED. CUSHIONS WERE TESTED.'],
  ['CAFÉ ENJOYS A GENTLE WEEK', 'THE KETTLE IS WARM FOR WHENEVER YOU ARE READY.'],
];

export const CLASSIFIEDS: readonly string[] = [
  'WANTED: WARM LAP, 9 TO 5. PAID IN PURRS.',
  'FOR SALE: ONE BOX. CAT INSIDE NOT INCLUDED. CAT DISAGREES.',
  'LOST: ONE HAIR TIE. LAST SEEN UNDER THE SOFA.',
  'SERVICES: KEYBOARD WARMING. NO EXPERIENCE NEEDED.',
  'ROOM WANTED: SUNNY WINDOWSILL. QUIET TENANT, NAPS A LOT.',
  'NOTICE: THE RED DOT REMAINS AT LARGE. SEARCH CONTINUES.',
  'FOUND: ONE SOCK. SMELLS OF ADVENTURE. ASK AT THE COUNTER.',
  'WEATHER: SUNBEAM BY THE WINDOW AT 2. SCATTERED NAPS.',
  'FREE TO A GOOD HOME: SLIGHTLY CHEWED STRING.',
  'TUTOR OFFERED: ADVANCED STRETCHING. MORNINGS ONLY.',
];

const FULL_DAYS = ['MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY', 'SATURDAY', 'SUNDAY'] as const;

const catName = (name: string) => printedName(name, 'A CAT');
const plural = (n: number, one: string, many: string) => `${groupedCount(n)} ${n === 1 ? one : many}`;

function dayParts(ms: number): { d: number; m: string; y: number } {
  const date = new Date(ms);
  return { d: date.getDate(), m: MONTHS[date.getMonth()]!, y: date.getFullYear() };
}

/** 5 - 11 JAN 2026; 26 JAN - 1 FEB 2026; 29 DEC 2025 - 4 JAN 2026. */
export function gazetteDates(data: GazetteData): string {
  const a = dayParts(data.week.startMs);
  const s = new Date(data.week.startMs);
  const b = dayParts(new Date(s.getFullYear(), s.getMonth(), s.getDate() + 6).getTime());
  if (a.y !== b.y) return `${a.d} ${a.m} ${a.y} - ${b.d} ${b.m} ${b.y}`;
  if (a.m !== b.m) return `${a.d} ${a.m} - ${b.d} ${b.m} ${b.y}`;
  return `${a.d} - ${b.d} ${b.m} ${b.y}`;
}

export function isQuietWeek(data: GazetteData): boolean {
  return (
    data.focusSeconds < 1800 &&
    data.newCats.length === 0 &&
    data.souvenirs.length === 0 &&
    data.furniture === 0 &&
    data.grewTo === null
  );
}

function focusPhrase(s: number): string {
  if (s < 300) return 'A FEW MINUTES';
  if (s < 3600) return `${Math.floor(s / 60)} MINUTES`;
  const h = Math.round(s / 3600);
  return `${h} ${h === 1 ? 'HOUR' : 'HOURS'}`;
}

function leadItems(data: GazetteData): string[] {
  const items: string[] = [];
  if (data.newCats.length === 1) items.push(`${catName(data.newCats[0]!.name)} MOVES IN`);
  else if (data.newCats.length > 1) items.push(`${data.newCats.length} NEW CATS MOVE IN`);
  if (data.shifts && data.shifts.count >= 2) items.push(`${catName(data.shifts.name)} CLOCKS IN ${data.shifts.count} TIMES`);
  if (data.grewTo !== null) items.push(`CAFÉ GROWS TO ${data.grewTo}×${data.grewTo}`);
  if (data.souvenirs.length === 1) items.push(`A ${printedName(data.souvenirs[0]!, 'SOUVENIR')} COMES HOME`);
  else if (data.souvenirs.length > 1) items.push(`${data.souvenirs.length} SOUVENIRS COME HOME`);
  if (data.furniture === 1) items.push('A NEW PIECE ARRIVES');
  else if (data.furniture > 1) items.push(`${data.furniture} NEW PIECES ARRIVE`);
  if (data.shifts && data.shifts.count === 1) items.push(`${catName(data.shifts.name)} CLOCKS IN`);
  return items;
}

function headlineAndDeck(data: GazetteData): [string, string] {
  if (isQuietWeek(data)) return QUIET[(data.issue - 1) % 3]!;
  const lead = leadItems(data);
  if (data.focusSeconds >= 1800) {
    const base = `CAFÉ BREWS ${focusPhrase(data.focusSeconds)}${data.edition === 'early' ? ' SO FAR' : ''}`;
    const headline = lead[0] ? `${base}; ${lead[0]}` : base;
    const rest = lead.slice(1, 3);
    return [headline, rest.length ? joinPhrases(rest) : `${groupedCount(data.beans)} BEANS IN THE JAR. THE CATS APPROVE.`];
  }
  const rest = lead.slice(2, 4);
  return [lead.slice(0, 2).join('; '), rest.length ? joinPhrases(rest) : 'A GENTLE WEEK WITH GOOD NEWS IN IT.'];
}

function chartTotal(s: number): string {
  if (s < 60) return 'A FEW SIPS';
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${h}H ${m}M` : `${m}M`;
}

function bestDay(data: GazetteData): string {
  let best = 0;
  data.days.forEach((d, i) => {
    if (d.focusSeconds > data.days[best]!.focusSeconds) best = i;
  });
  return data.days[best] && data.days[best]!.focusSeconds >= 1800 ? `BEST DAY: ${FULL_DAYS[best]}` : 'SMALL SIPS, BIG NAPS';
}

function newsItems(data: GazetteData): string[] {
  const news: string[] = [];
  if (data.newCats.length) news.push(`NEW FACES: ${data.newCats.map((c) => catName(c.name)).join(', ')}`);
  if (data.shifts)
    news.push(
      data.shifts.count === 1
        ? `${catName(data.shifts.name)} CLOCKED IN ONCE`
        : `${catName(data.shifts.name)} CLOCKED IN ${data.shifts.count} TIMES`,
    );
  if (data.souvenirs.length) {
    const names = data.souvenirs
      .slice(0, 3)
      .map((s) => printedName(s, 'SOUVENIR'))
      .join(', ');
    news.push(`ON THE SHELF: ${names}${data.souvenirs.length > 3 ? ` & ${data.souvenirs.length - 3} MORE` : ''}`);
  }
  if (data.furniture > 0) news.push(plural(data.furniture, 'NEW PIECE FOR THE CAFÉ', 'NEW PIECES FOR THE CAFÉ'));
  if (data.grewTo !== null) news.push(`THE CAFÉ GREW TO ${data.grewTo}×${data.grewTo}`);
  if (data.visits !== null && data.visits > 0) news.push(plural(data.visits, 'CAT VISIT', 'CAT VISITS'));
  if (data.beans > 0) news.push(`${groupedCount(data.beans)} BEANS BREWED`);
  const fillers = [
    plural(data.residents, 'CAT LIVES HERE', 'CATS LIVE HERE'),
    'THE CUSHIONS WERE FLUFFED',
    'THE KETTLE STAYED WARM',
  ];
  for (const f of fillers) if (news.length < 3) news.push(f);
  return news.slice(0, 5);
}

/** The two classifieds of an issue, the second one a season's line while a season runs. */
export function gazetteAds(issue: number, weekStartMs: number): string[] {
  const [a, b] = classifiedNumbers(issue);
  return seasonGazetteLines([CLASSIFIEDS[a]!, CLASSIFIEDS[b]!], weekStartMs, issue);
}

/** The two classifieds an issue prints before the season has its say. */
export function classifiedNumbers(issue: number): [number, number] {
  const a = (3 * issue) % 10;
  const b = (a + 1 + ((7 * issue) % 9)) % 10;
  return [a, b === a ? (a + 1) % 10 : b];
}

export function gazetteTexts(data: GazetteData): GazetteTexts {
  const [headline, deck] = headlineAndDeck(data);
  const cat = data.catOfWeek;
  return {
    kicker: 'THE',
    title: 'DIZO & VEDORIDU',
    issue: `NO. ${data.issue}`,
    price: data.edition === 'early' ? 'EARLY EDITION' : 'ONE BEAN',
    dates: gazetteDates(data),
    headline,
    deck,
    catHeading: 'CAT OF THE WEEK',
    catName: cat ? catName(cat.name) : 'THE CAFÉ',
    catReason: cat ? cat.reason : 'WAITING FOR ITS FIRST CAT',
    chartHeading: 'HOURS BREWED',
    chartTotal: chartTotal(data.focusSeconds),
    bestDay: bestDay(data),
    photoCaption: `OUR CAFÉ: ${data.size}×${data.size}, ${plural(data.residents, 'CAT IN RESIDENCE', 'CATS IN RESIDENCE')}`,
    newsHeading: 'CAFÉ NEWS',
    news: newsItems(data),
    adsHeading: 'CLASSIFIEDS',
    ads: gazetteAds(data.issue, data.week.startMs),
    footer: FOOTER_TEXT,
  };
}

function sentenceCase(text: string): string {
  return text.toLowerCase().replace(/(^|\. |; |: )([a-zà-ÿ])/g, (_m, p: string, c: string) => p + c.toUpperCase());
}

export function gazetteAlt(data: GazetteData): string {
  const t = gazetteTexts(data);
  const dates = t.dates.toLowerCase().replace(/\b[a-z]{3}\b/g, (w) => w[0]!.toUpperCase() + w.slice(1));
  let alt = `The Dizo & Vedoridu Gazette, issue ${data.issue}, ${dates}. ${sentenceCase(t.headline)}.`;
  if (data.catOfWeek) alt += ` Cat of the week: ${data.catOfWeek.name}.`;
  return `${alt} ${sentenceCase(t.news.join('. '))}.`;
}

export function gazetteFileName(data: GazetteData): string {
  return `sorvane-gazette-${data.week.key}.png`;
}

export interface GazetteLink {
  label: string;
  note: string;
  onOpen: () => void;
}

export function gazetteLink(data: GazetteData, onOpen: () => void): GazetteLink {
  return {
    label: 'This week’s paper',
    note: data.edition === 'early' ? `No. ${data.issue}, the week so far` : `No. ${data.issue} is out`,
    onOpen,
  };
}

/** Wraps into at most `max` lines, the last one shortened with "..." when text was left over. */
export function clampLines(text: string, width: number, max: number, scale = 1): string[] {
  const lines = wrapPixelText(text, width, scale);
  if (lines.length <= max) return lines;
  const kept = lines.slice(0, max);
  let last = kept[max - 1]!;
  while (last.length > 1 && pixelTextWidth(`${last}...`, scale) > width) last = last.slice(0, -1).replace(/\s+$/, '');
  kept[max - 1] = `${last.replace(/[;,·\s]+$/, '')}...`;
  return kept;
}

export interface ChartBar {
  label: string;
  height: number;
  value: number | null;
  busiest: boolean;
  focusSeconds: number;
}

export function chartBars(data: GazetteData): ChartBar[] {
  const largest = Math.max(0, ...data.days.map((d) => d.focusSeconds));
  const scale = Math.max(largest, 7200);
  return data.days.map((d) => ({
    label: d.label[0]!,
    height: d.focusSeconds > 0 ? Math.max(2, Math.round((d.focusSeconds / scale) * 44)) : 0,
    value: d.focusSeconds >= 1800 ? Math.max(1, Math.round(d.focusSeconds / 3600)) : null,
    busiest: largest >= 1800 && d.focusSeconds === largest,
    focusSeconds: d.focusSeconds,
  }));
}
