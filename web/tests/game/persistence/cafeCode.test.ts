import { deflateRawSync } from 'node:zlib';
import { describe, expect, it, vi } from 'vitest';
import { jsonNestedTooDeep } from '../../../src/game/persistence/jsonDepth';
import { newSave, parseSave, type SaveData } from '../../../src/game/save';
import { toBase64, toBase64Url, writeLeb128 } from '../../../src/game/persistence/binary';
import {
  cafeCodeFileName,
  cafeCodeFileText,
  cafeSummary,
  decodeCafeCode,
  encodeCafeCode,
  extractCodeFromFile,
  TOO_LARGE_FOR_CODE,
  type CafeCodeResult,
} from '../../../src/game/persistence/cafeCode';
import { fromCompactSave, toCompactSave } from '../../../src/game/persistence/compactSave';
import { crc32 } from '../../../src/game/persistence/crc32';
import { afterCompact, largeSave, T0 } from './support/saves';

const NOW = T0 + 100 * 86_400_000;

function frame(format: number, payload: Uint8Array, version = 2): string {
  const head =
    version === 2
      ? [format, ...writeLeb128(payload.length)]
      : [format, payload.length >> 16, (payload.length >> 8) & 255, payload.length & 255];
  const bytes = new Uint8Array(head.length + payload.length + 4);
  bytes.set(head);
  bytes.set(payload, head.length);
  new DataView(bytes.buffer).setUint32(bytes.length - 4, crc32(bytes, 0, bytes.length - 4));
  return `SRVN${version}-${toBase64Url(bytes)}`;
}

const reason = (r: CafeCodeResult): string => (r.ok ? 'ok' : r.reason);
const json = (v: unknown): Uint8Array => new TextEncoder().encode(JSON.stringify(v));

describe('café code round trip', () => {
  it.each([
    ['new save', () => newSave(T0)],
    ['large save', largeSave],
  ])('%s: compact code gives the save back, less what the code leaves out', async (_name, make) => {
    const save = make();
    for (const decompress of [true, false]) {
      const code = await encodeCafeCode(save);
      expect(code).toMatch(/^SRVN2-[A-Za-z0-9_-]+$/);
      const got = await decodeCafeCode(code, NOW, { decompress });
      expect(got.ok).toBe(true);
      if (!got.ok) return;
      expect(got.parsed.status).toBe('ok');
      expect(got.parsed.save).toEqual(afterCompact(save));
    }
  });

  it('full code keeps the whole save, history included', async () => {
    const save = largeSave();
    const got = await decodeCafeCode(await encodeCafeCode(save, { content: 'full' }), NOW);
    expect(got.ok && got.parsed.save).toEqual(save);
  });

  it('stored (uncompressed) codes read too', async () => {
    const save = largeSave();
    const code = await encodeCafeCode(save, { compress: false });
    const got = await decodeCafeCode(code, NOW);
    expect(got.ok && got.parsed.save).toEqual(afterCompact(save));
  });

  it('writes the starter layout as the numbers 0 to 9, a moved starter piece as an array keeping its uid', () => {
    const save = newSave(T0);
    expect((toCompactSave(save).f as { p: unknown }).p).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
    save.cafe.placed[1]!.gx = 4;
    const p = (toCompactSave(save).f as { p: unknown[] }).p;
    expect(p[1]).toEqual(['counter', 4, 0, null, null, null, 'starter-counter-1']);
    // The coffee machine still stands on the moved counter: it is no longer
    // equal to its starter entry, so it is written with a position reference.
    expect(p[3]).toBe(3);
    const back = fromCompactSave(JSON.parse(JSON.stringify(toCompactSave(save)))) as { cafe: { placed: unknown[] } };
    expect(back.cafe.placed[1]).toEqual({ uid: 'starter-counter-1', defId: 'counter', gx: 4, gy: 0, flip: false });
  });

  it('keeps facing, walls and host references of other pieces', async () => {
    const save = newSave(T0);
    save.cafe.placed.push(
      { uid: 'a', defId: 'shelf', gx: 1, gy: 1, flip: true, facing: 2, wall: 'right', mountY: 40 },
      { uid: 'b', defId: 'vase', gx: 1, gy: 1, flip: false, facing: 3, on: 'a' },
      { uid: 'c', defId: 'vase', gx: 2, gy: 2, flip: false, on: 'starter-table' },
    );
    const got = await decodeCafeCode(await encodeCafeCode(save), NOW);
    expect(got.ok && got.parsed.save.cafe.placed.slice(10)).toEqual([
      { uid: 'm11', defId: 'shelf', gx: 1, gy: 1, flip: true, facing: 2, wall: 'right', mountY: 40 },
      { uid: 'm12', defId: 'vase', gx: 1, gy: 1, flip: false, facing: 3, on: 'm11' },
      { uid: 'm13', defId: 'vase', gx: 2, gy: 2, flip: false, on: 'starter-table' },
    ]);
  });

  it('cuts times to the minute and restarts an empty hour bucket at lastSeenAt’s hour', async () => {
    const save = newSave(T0);
    save.lastSeenAt = '2026-03-02T11:47:59.900Z';
    save.achievements = ['first_brew'];
    save.unlockedAt = { first_brew: '2026-03-02T10:05:31.000Z' };
    const got = await decodeCafeCode(await encodeCafeCode(save), NOW);
    expect(got.ok && got.parsed.save.lastSeenAt).toBe('2026-03-02T11:47:00.000Z');
    expect(got.ok && got.parsed.save.unlockedAt).toEqual({ first_brew: '2026-03-02T10:05:00.000Z' });
    expect(got.ok && got.parsed.save.hourBucket).toEqual({ hourStartIso: '2026-03-02T11:00:00.000Z', beansThisHour: 0 });
  });

  it('refuses a save too large for a code', async () => {
    const save = newSave(T0);
    // Random text does not compress: the code would pass the length the reader accepts.
    let seed = 1;
    const chars: string[] = [];
    for (let i = 0; i < 1_200_000; i++) {
      seed = (Math.imul(seed, 1_103_515_245) + 12_345) >>> 0;
      chars.push(String.fromCharCode(33 + (seed >>> 25)));
    }
    save.cats.mochi!.name = chars.join('');
    await expect(encodeCafeCode(save)).rejects.toThrow(TOO_LARGE_FOR_CODE);
  });
});

// Boundary records: each is cleaned by the loader first, then must come back
// from a code exactly as the loader would give it (less what codes leave out).
const boundarySaves: [string, () => SaveData][] = [
  [
    'zeros everywhere a zero means something',
    () => {
      const save = largeSave();
      const at0 = save.createdAt;
      save.beans = 0;
      save.lifetime = { focusSeconds: 0, beansEarned: 0, visits: 0, pets: 0 };
      save.cafe.placed.push({ uid: 'w0', defId: 'wall_shelf', gx: 0, gy: 0, flip: false, wall: 'left', mountY: 0 });
      save.progress = { ...save.progress, todayFocusSeconds: 0, nextRollAtFocusSeconds: 0, petsToday: {}, playToday: undefined };
      delete save.progress.playToday;
      save.achievements = ['first_brew'];
      save.unlockedAt = { first_brew: at0, hidden_one: at0 };
      save.regular = {
        catId: 'biscuit',
        shifts: {},
        day: '2026-05-30',
        clockInIso: at0,
        clockInCat: 'biscuit',
        lastActiveIso: at0,
        phase: 'off',
      };
      save.errands = { out: [], nextAtFocus: 0, count: 0, found: { shell: { at: at0, by: 'mochi', n: 1 } }, unseen: [] };
      save.brewStreak = { seconds: 0, lastActiveIso: at0, gifts: 0 };
      save.cats.mochi = { status: 'resident', visits: 0, bond: 0, outfit: {}, name: 'Mochi' };
      return save;
    },
  ],
  [
    'maxima',
    () => {
      const save = largeSave();
      save.beans = 1_000_000_000;
      save.cafe.size = 16;
      save.cafe.placed.push({ uid: 'w72', defId: 'wall_shelf', gx: 15, gy: 15, flip: true, wall: 'right', mountY: 72 });
      save.cats.mochi = {
        status: 'resident',
        visits: 1_000_000,
        bond: 100,
        outfit: { head: 'beret', neck: 'scarf', face: 'glasses' },
        name: 'Mochi',
      };
      save.brewStreak = { seconds: 86_400, lastActiveIso: save.lastSeenAt, gifts: 3 };
      return save;
    },
  ],
  [
    'empty lists and maps',
    () => {
      const save = newSave(T0);
      save.cafe.featured = [];
      save.cafe.away = [];
      save.seasons = { greeted: [], kept: [] };
      save.errands = { out: [], nextAtFocus: 0, count: 0, found: {}, unseen: [] };
      save.regular = { shifts: {}, phase: 'off' };
      return save;
    },
  ],
  [
    'flipped and turned pieces on both walls',
    () => {
      const save = newSave(T0);
      for (const facing of [0, 1, 2, 3] as const) {
        for (const flip of [false, true]) {
          save.cafe.placed.push({ uid: `f${facing}${flip}`, defId: 'chair', gx: facing, gy: flip ? 1 : 0, flip, facing });
        }
      }
      save.cafe.placed.push({ uid: 'wl', defId: 'window', gx: 0, gy: 0, flip: true, wall: 'left', mountY: 0 });
      save.cafe.placed.push({ uid: 'on', defId: 'vase', gx: 0, gy: 0, flip: true, on: 'f0false' });
      return save;
    },
  ],
  [
    'own cats',
    () => {
      const save = largeSave();
      save.customCats = [
        {
          id: 'own-1',
          name: 'Pudding',
          coat: { pattern: 'calico', color: 'black', white: 'none', eyes: 'gold' },
          createdAt: save.createdAt,
        },
        {
          id: 'own-2',
          name: 'Ø',
          coat: { pattern: 'tabby', color: 'cream', white: 'some', eyes: 'blue' },
          createdAt: save.lastSeenAt,
        },
      ];
      save.cats['own-1'] = { status: 'resident', visits: 0, bond: 0, outfit: {}, name: 'Pudding' };
      save.cats['own-2'] = { status: 'seen', visits: 2, bond: 5, outfit: { face: 'glasses' }, name: 'Ø' };
      return save;
    },
  ],
];

describe('café code round trip at the boundaries', () => {
  it.each(boundarySaves)('%s', async (_name, make) => {
    const loaded = parseSave(JSON.parse(JSON.stringify(make())), NOW);
    expect(loaded.status).toBe('ok');
    const clean = loaded.save;
    for (const compress of [true, false]) {
      const got = await decodeCafeCode(await encodeCafeCode(clean, { compress }), NOW);
      expect(got.ok).toBe(true);
      if (got.ok) expect(got.parsed.save).toEqual(afterCompact(clean));
    }
  });
});

describe('café code errors', () => {
  it('classifies damaged and foreign input', async () => {
    const code = await encodeCafeCode(largeSave());
    const body = code.slice(6);
    const mid = Math.floor(body.length / 2);
    const flipped = body[mid] === 'A' ? 'B' : 'A';
    const bomb = deflateRawSync(new Uint8Array(5 * 1024 * 1024).fill(32));
    const cases: [string, unknown, string][] = [
      ['not text', 42, 'empty'],
      ['blank', '  \n\t ', 'empty'],
      ['only quotes', '“”', 'empty'],
      ['one character changed', `SRVN2-${body.slice(0, mid)}${flipped}${body.slice(mid + 1)}`, 'typo'],
      ['end cut off', code.slice(0, code.length - 9), 'truncated'],
      ['characters more, leaving an impossible length', code + 'A'.repeat((5 - (body.length % 4)) % 4 || 4), 'truncated'],
      ['four characters more', `${code}AAAA`, 'typo'],
      ['character outside the alphabet', `${code.slice(0, 30)}*${code.slice(31)}`, 'typo'],
      ['newer code version', `SRVN3-${body}`, 'newerCode'],
      ['version zero', `SRVN0-${body}`, 'notCode'],
      ['short body', 'SRVN2-AAAAAAAAAAA', 'truncated'],
      ['no prefix, long base64url', body.slice(0, 40), 'missingStart'],
      ['another program’s prefixed code', `ABCD12-${body.slice(0, 60)}`, 'notCode'],
      ['prose', 'Hello, here is my café!', 'notCode'],
      ['too long to read', `SRVN2-${'A'.repeat(1_500_001)}`, 'tooBig'],
      ['deflate bomb', frame(3, bomb), 'tooBig'],
      ['JSON that is not a save', frame(0, json({ hello: 1 })), 'damaged'],
      ['array payload', frame(0, json([1, 2])), 'damaged'],
      ['bad UTF-8', frame(0, new Uint8Array([0x7b, 0xff, 0x7d])), 'damaged'],
      ['newer save inside', frame(0, json({ ...newSave(T0), version: 3 })), 'newerSave'],
      ['unknown format, exact length', frame(7, json({ hello: 'world' })), 'typo'],
      ['broken deflate stream', frame(1, new Uint8Array([0xff, 0xff, 0xff, 0xff])), 'damaged'],
      ['version 1 unknown format', frame(4, json({ hello: 'world' }), 1), 'typo'],
    ];
    for (const [name, input, want] of cases) {
      for (const decompress of [true, false]) {
        expect(`${name}: ${reason(await decodeCafeCode(input, NOW, { decompress }))}`).toBe(`${name}: ${want}`);
      }
    }
  });

  it('gives each kind its message', async () => {
    const got = await decodeCafeCode('SRVN3-AAAAAAAAAAAAAAAA', NOW);
    expect(!got.ok && got.message).toBe('That code comes from a newer Sorvane. Update the game, then bring it in.');
  });

  it('reads through whitespace, line breaks, quotes and a lower-case prefix', async () => {
    const save = newSave(T0);
    const code = await encodeCafeCode(save);
    const wrapped = `“  ${code.slice(0, 20).toLowerCase().replace('srvn', 'srvn')}\n ${code.slice(20, 40)}\r\n\t${code.slice(40)} ’`;
    const lowered = `'srvn2-${code.slice(6)}'`;
    for (const text of [wrapped.replace(code.slice(0, 20).toLowerCase(), code.slice(0, 20)), lowered, `\`${code}\``]) {
      expect(reason(await decodeCafeCode(text, NOW))).toBe('ok');
    }
  });

  it('reads version-1 codes', async () => {
    const save = newSave(T0);
    const got = await decodeCafeCode(frame(1, deflateRawSync(json(save)), 1), NOW, { decompress: false });
    expect(got.ok && got.parsed.save).toEqual(save);
  });

  it.each([
    ['upper-case prefix', (s: string) => `SVSAVE1:${toBase64(new TextEncoder().encode(s))}`],
    ['lower-case prefix in quotes', (s: string) => `"svsave1:${toBase64(new TextEncoder().encode(s))}"`],
    ['bare JSON', (s: string) => `  ${s}\n`],
  ])('accepts a legacy code: %s', async (_name, make) => {
    const save = newSave(T0);
    const got = await decodeCafeCode(make(JSON.stringify(save)), NOW);
    expect(got).toMatchObject({ ok: true, legacy: true });
    expect(got.ok && got.parsed.save).toEqual(save);
  });

  it('a legacy code of a newer save is newerSave, a broken one damaged', async () => {
    expect(reason(await decodeCafeCode(JSON.stringify({ ...newSave(T0), version: 9 }), NOW))).toBe('newerSave');
    expect(reason(await decodeCafeCode('SVSAVE1:@@@', NOW))).toBe('damaged');
    expect(reason(await decodeCafeCode('{"version": 2', NOW))).toBe('damaged');
  });
});

describe('nesting past any café', () => {
  // A paste of "{" and a million "[" held the page for seconds inside
  // JSON.parse; it is refused before parsing, as a code's payload is.
  const deep = (n: number) => `{"version":2,"x":${'['.repeat(n)}${']'.repeat(n)}}`;

  it.each([
    ['bare JSON', deep(700_000)],
    ['legacy base64', `SVSAVE1:${toBase64(new TextEncoder().encode(deep(300_000)))}`],
    ['version-2 code', frame(0, new TextEncoder().encode(deep(300_000)), 2)],
  ])('%s is damaged and never parsed', async (_name, text) => {
    const parse = vi.spyOn(JSON, 'parse');
    try {
      expect(reason(await decodeCafeCode(text, NOW))).toBe('damaged');
      expect(parse).not.toHaveBeenCalled();
    } finally {
      parse.mockRestore();
    }
  });

  it.each([
    ['as deep as allowed', 255, false],
    ['one level deeper', 256, true],
    ['brackets inside texts do not count', 0, false],
  ])('%s', (_name, levels, tooDeep) => {
    const text = `{"a":${'['.repeat(levels)}${']'.repeat(levels)},"s":"${'[{'.repeat(400)}\\"[["}`;
    expect(jsonNestedTooDeep(text)).toBe(tooDeep);
  });
});

describe('summary and file', () => {
  it('summarises a café for the cards', () => {
    expect(cafeSummary(largeSave())).toEqual({
      size: 16,
      cats: 2,
      beans: 12_345,
      focusMinutes: 11_666,
      souvenirs: 2,
      outfits: 2,
      founding: true,
    });
  });

  it('names the file by the local date and wraps the code at 64 characters', async () => {
    expect(cafeCodeFileName(new Date(2026, 0, 5, 23, 59))).toBe('sorvane-cafe-2026-01-05.txt');
    const code = await encodeCafeCode(largeSave());
    const text = cafeCodeFileText(code);
    const lines = text.split('\n');
    // The note names the way to the paste box as the strip labels it.
    expect(lines[0]).toBe('Sorvane café code. In the game: More › Move your café › Paste a code.');
    expect(lines[1]).toBe('');
    expect(lines.slice(2, -1).every((l) => l.length <= 64)).toBe(true);
    expect(text.endsWith('\n')).toBe(true);
    expect(reason(await decodeCafeCode(extractCodeFromFile(text).trim(), NOW))).toBe('ok');
  });

  it.each([
    ['note then code', 'Note\n\nsrvn2-ABC\nDEF\n', 'srvn2-ABC\nDEF\n'],
    ['legacy', 'x svsave1:QUJD', 'svsave1:QUJD'],
    ['nothing known', '  hello ', '  hello '],
  ])('extracts the code from a file: %s', (_name, text, want) => {
    expect(extractCodeFromFile(text)).toBe(want);
  });
});
