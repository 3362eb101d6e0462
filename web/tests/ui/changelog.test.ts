import { describe, expect, it } from 'vitest';
import { buildVersion, changelogUpTo, compareVersions, whatsNewEntry, whatsNewToast } from '../../src/ui/changelog';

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
    ['seen 0.1.26 on 0.1.27', '0.1.26', '0.1.27', '0.1.27'],
    ['seen the same', '0.1.27', '0.1.27', null],
    ['seen newer', '0.2.0', '0.1.27', null],
    ['storage cleared', null, '0.1.27', '0.1.27'],
    ['build beyond the changelog', '0.1.26', '0.1.30', '0.1.27'],
    ['build beyond, newest already seen', '0.1.27', '0.1.30', null],
    ['no build version', null, '', null],
  ])('%s', (_n, seen, build, want) => {
    expect(whatsNewEntry(seen, build)?.version ?? null).toBe(want);
  });

  it('lists entries up to a version, newest first, and builds the toast from the first item', () => {
    expect(
      changelogUpTo('0.1.30')
        .slice(0, 3)
        .map((e) => e.version),
    ).toEqual(['0.1.27', '0.1.26', '0.1.25']);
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
