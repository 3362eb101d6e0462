import { describe, expect, it } from 'vitest';
import type { GazetteData } from '../../../src/game/rules/gazette';
import { weekWindow } from '../../../src/game/rules/gazette';
import { layoutGazette, PHOTO_MIN } from '../../../src/ui/gazette/layout';
import {
  chartBars,
  clampLines,
  CLASSIFIEDS,
  classifiedNumbers,
  gazetteAds,
  gazetteAlt,
  gazetteDates,
  gazetteFileName,
  gazetteLink,
  gazetteTexts,
} from '../../../src/ui/gazette/texts';
import { pixelTextWidth } from '../../../src/stage/pixelFont';

// Dates from local parts: 4 May 2026 is a Monday.
const MAY = new Date(2026, 4, 4, 12).getTime();

function paper(o: Partial<GazetteData> = {}): GazetteData {
  const week = weekWindow(MAY);
  return {
    issue: 1,
    edition: 'weekly',
    week,
    days: ['MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT', 'SUN'].map((label, i) => ({
      label,
      startMs: week.startMs + i * 86_400_000,
      focusSeconds: 0,
    })),
    focusSeconds: 0,
    beans: 0,
    catOfWeek: null,
    newCats: [],
    souvenirs: [],
    furniture: 0,
    grewTo: null,
    size: 6,
    shifts: null,
    residents: 1,
    visits: null,
    ...o,
  };
}

const withFocus = (seconds: number[], o: Partial<GazetteData> = {}) => {
  const p = paper(o);
  p.days.forEach((d, i) => (d.focusSeconds = seconds[i] ?? 0));
  p.focusSeconds = seconds.reduce((a, b) => a + b, 0);
  return p;
};

describe('gazette texts', () => {
  it('prints an early edition so far and a weekly one for one bean', () => {
    const early = gazetteTexts(withFocus([0, 0, 1800], { edition: 'early' }));
    expect([early.issue, early.price]).toEqual(['NO. 1', 'EARLY EDITION']);
    expect(early.headline).toMatch(/^CAFÉ BREWS .* SO FAR$/);
    expect(early.headline).toBe('CAFÉ BREWS 30 MINUTES SO FAR');
    expect(gazetteTexts(paper()).price).toBe('ONE BEAN');
    expect(gazetteFileName(paper())).toBe('sorvane-gazette-2026-05-04.png');
  });

  it.each([
    [1, 'A SLOW, COZY WEEK AT THE CAFÉ'],
    [2, 'ALL QUIET ON THE WINDOWSILL'],
    [6, 'CAFÉ ENJOYS A GENTLE WEEK'],
  ])('a quiet week of issue %i reads %j', (issue, headline) => {
    expect(gazetteTexts(withFocus([1200], { issue })).headline).toBe(headline);
  });

  it('leads with the focus and the first news, or with the news alone', () => {
    const latte = withFocus([3600, 3600, 3600], { newCats: [{ id: 'latte', name: 'Latte' }], beans: 1234 });
    const t = gazetteTexts(latte);
    expect(t.headline).toBe('CAFÉ BREWS 3 HOURS; LATTE MOVES IN');
    expect(t.deck).toBe('1,234 BEANS IN THE JAR. THE CATS APPROVE.');
    const busy = gazetteTexts(withFocus([600], { furniture: 2, grewTo: 8, souvenirs: ['tin bell'] }));
    expect(busy.headline).toBe('CAFÉ GROWS TO 8×8; A TIN BELL COMES HOME');
    expect(busy.deck).toBe('2 NEW PIECES ARRIVE');
  });

  it('fills the news to three, caps it at five and names the cat of the week', () => {
    expect(gazetteTexts(paper()).news).toEqual(['1 CAT LIVES HERE', 'THE CUSHIONS WERE FLUFFED', 'THE KETTLE STAYED WARM']);
    const full = gazetteTexts(
      withFocus([7200], {
        newCats: [
          { id: 'a', name: 'Ann' },
          { id: 'b', name: 'Bo' },
        ],
        shifts: { id: 'm', name: 'Mochi', count: 1 },
        souvenirs: ['a', 'b', 'c', 'd', 'e'],
        furniture: 1,
        grewTo: 10,
        visits: 3,
        beans: 50,
        catOfWeek: { id: 'm', name: '', reason: '1 SHIFT WITH YOU' },
      }),
    );
    expect(full.news).toEqual([
      'NEW FACES: ANN, BO',
      'MOCHI CLOCKED IN ONCE',
      'ON THE SHELF: A, B, C & 2 MORE',
      '1 NEW PIECE FOR THE CAFÉ',
      'THE CAFÉ GREW TO 10×10',
    ]);
    expect([full.catName, full.catReason]).toEqual(['A CAT', '1 SHIFT WITH YOU']);
    expect(gazetteTexts(paper()).catReason).toBe('WAITING FOR ITS FIRST CAT');
    // The paper's own words: the week's beans are "brewed", gifts and all.
    expect(gazetteTexts(paper({ visits: 2, beans: 1234 })).news.slice(0, 3)).toEqual([
      '2 CAT VISITS',
      '1,234 BEANS BREWED',
      '1 CAT LIVES HERE',
    ]);
  });

  it.each([
    [1, [3, 1]],
    [7, [1, 6]],
    [10, [0, 8]],
  ])('issue %i picks classifieds %j; a running season takes the second place', (issue, pair) => {
    expect(classifiedNumbers(issue)).toEqual(pair);
    const ads = gazetteAds(issue, MAY);
    expect(ads[0]).toBe(CLASSIFIEDS[pair[0]!]);
    expect(ads[1]).not.toBe(CLASSIFIEDS[pair[1]!]); // every week of the year falls in a season
  });

  it('writes dates across months and years, and the alt text in sentence case', () => {
    const jan = (d: number) => weekWindow(new Date(2026, 0, d, 12).getTime());
    expect(gazetteDates(paper({ week: jan(5) }))).toBe('5 - 11 JAN 2026');
    expect(gazetteDates(paper({ week: jan(27) }))).toBe('26 JAN - 1 FEB 2026');
    expect(gazetteDates(paper({ week: jan(2) }))).toBe('29 DEC 2025 - 4 JAN 2026');
    const alt = gazetteAlt(
      withFocus([10_800], {
        week: jan(5),
        newCats: [{ id: 'latte', name: 'Latte' }],
        catOfWeek: { id: 'latte', name: 'Latte', reason: 'NEWEST FACE IN THE CAFÉ' },
      }),
    );
    expect(alt).toBe(
      'The Dizo & Vedoridu Gazette, issue 1, 5 - 11 Jan 2026. Café brews 3 hours; Latte moves in. Cat of the week: Latte. New faces: Latte. 1 cat lives here. The cushions were fluffed.',
    );
    expect(gazetteLink(paper({ edition: 'early', issue: 2 }), () => {}).note).toBe('No. 2, the week so far');
    expect(gazetteLink(paper({ issue: 3 }), () => {}).note).toBe('No. 3 is out');
  });

  it('wraps no line of the page after a " · ", whatever the length of the names before it', () => {
    const dangling: string[] = [];
    for (let n = 1; n <= 24; n++) {
      const { ops } = layoutGazette(
        withFocus([7200], {
          newCats: [{ id: 'a', name: 'Ann' }],
          shifts: { id: 'm', name: 'M'.repeat(n), count: 2 },
          grewTo: 10,
          furniture: 2,
        }),
      );
      for (const op of ops) if (op.kind === 'text' && /·\s*$/.test(op.text)) dangling.push(op.text);
    }
    expect(dangling).toEqual([]);
  });

  it('shortens clamped text with dots and draws the chart bars', () => {
    const lines = clampLines('ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT', 50, 2);
    expect(lines).toHaveLength(2);
    expect(lines[1]).toMatch(/\.\.\.$/);
    for (const l of lines) expect(pixelTextWidth(l)).toBeLessThanOrEqual(50);
    const bars = chartBars(withFocus([2400, 1200, 0, 9000]));
    expect(bars.map((b) => [b.label, b.height, b.value, b.busiest])).toEqual([
      ['M', 12, 1, false],
      ['T', 6, null, false],
      ['W', 0, null, false],
      ['T', 44, 3, true],
      ['F', 0, null, false],
      ['S', 0, null, false],
      ['S', 0, null, false],
    ]);
  });

  it('keeps a long page inside the paper: news down to three and ads to one before the photo shrinks', () => {
    const long = withFocus([7200], {
      newCats: [
        { id: 'a', name: 'Marmalade Sunrise The Third' },
        { id: 'b', name: 'Biscuit Crumble Of The Hill' },
        { id: 'c', name: 'Pepper' },
      ],
      shifts: { id: 'm', name: 'Mochi Long Name', count: 4 },
      souvenirs: ['a very long souvenir name', 'another long souvenir name', 'third one', 'fourth'],
      furniture: 12,
      grewTo: 16,
      visits: 40,
      beans: 5000,
      catOfWeek: { id: 'a', name: 'Marmalade Sunrise The Third', reason: '+40 BOND THIS WEEK AND MORE WORDS TO WRAP' },
    });
    const { ops, bottom } = layoutGazette(long);
    const photo = ops.find((op) => op.kind === 'photo');
    expect(photo && photo.kind === 'photo' ? photo.h : 0).toBeGreaterThanOrEqual(PHOTO_MIN);
    expect(ops.filter((op) => op.kind === 'bullet').length).toBeGreaterThanOrEqual(3);
    expect(ops.filter((op) => op.kind === 'box').length).toBeGreaterThanOrEqual(1);
    expect(bottom).toBeLessThanOrEqual(514);
    const short = layoutGazette(paper()).ops.find((op) => op.kind === 'photo');
    expect(short && short.kind === 'photo' ? short.h : 0).toBeGreaterThan(photo && photo.kind === 'photo' ? photo.h : 0);
  });
});
