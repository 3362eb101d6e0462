import { describe, expect, it } from 'vitest';
import {
  buildVersion,
  changelogEntries,
  changelogUpTo,
  compareVersions,
  whatsNewEntry,
  whatsNewToast,
} from '../../src/ui/changelog';
import { shiftVersion } from '../support/versions';

// Read off the changelog, so a new release's entry needs no edit here.
const NEWEST = changelogEntries[0]!.version;
const PREVIOUS = changelogEntries[1]!.version;
const BEYOND = shiftVersion(3, NEWEST);

describe('changelog', () => {
  it.each([
    ['0.1.27', '0.1.27.0', 0],
    ['0.1.10', '0.1.9', 1],
    ['0.2.0', '0.1.27', 1],
    ['0.1.x', '0.1.0', 0],
  ])('%s vs %s', (a, b, sign) => expect(Math.sign(compareVersions(a, b))).toBe(sign));

  it('accepts only dotted numbers as a build version', () => {
    expect(buildVersion('0.1.27')).toBe('0.1.27');
    expect(buildVersion('1.2.3.4.5')).toBe('');
    expect(buildVersion('dev')).toBe('');
  });

  it.each([
    ['seen the release before on the newest', PREVIOUS, NEWEST, NEWEST],
    ['seen the same', NEWEST, NEWEST, null],
    ['seen newer', BEYOND, NEWEST, null],
    ['storage cleared', null, NEWEST, NEWEST],
    ['build beyond the changelog', PREVIOUS, BEYOND, NEWEST],
    ['build beyond, newest already seen', NEWEST, BEYOND, null],
    ['no build version', null, '', null],
  ])('%s', (_n, seen, build, want) => {
    expect(whatsNewEntry(seen, build)?.version ?? null).toBe(want);
  });

  it('lists entries up to a version, newest first, and builds the toast from the first item', () => {
    expect(
      changelogUpTo(BEYOND)
        .slice(0, 3)
        .map((e) => e.version),
    ).toEqual(changelogEntries.slice(0, 3).map((e) => e.version));
    expect(changelogUpTo('0.1.20')[0]!.version).toBe('0.1.20');
    const entry = changelogUpTo('0.1.26')[0]!;
    expect(whatsNewToast(entry)).toEqual({
      head: 'New in 0.1.26',
      title: 'What’s new',
      blurb: `${entry.items[0]} More is in Help & questions.`,
    });
    expect(entry.items).toHaveLength(3);
    expect(entry.items.every((t) => t.length > 10)).toBe(true);
  });
});
