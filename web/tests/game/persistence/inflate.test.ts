import { constants, deflateRawSync, inflateRawSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { fromBase64Any, fromBase64Std, readLeb128, toBase64Url, writeLeb128 } from '../../../src/game/persistence/binary';
import { crc32 } from '../../../src/game/persistence/crc32';
import { InflateError, InflateTooLargeError, inflateRaw } from '../../../src/game/persistence/inflate';

function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

async function platformInflate(bytes: Uint8Array): Promise<Uint8Array> {
  const stream = new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

/** Text-like data with repeats (long and overlapping matches), noise and runs. */
function sample(random: () => number, size: number): Uint8Array {
  const out = new Uint8Array(size);
  let i = 0;
  while (i < size) {
    const pick = random();
    if (pick < 0.4 && i > 0) {
      const dist = 1 + Math.floor(random() * Math.min(i, pick < 0.1 ? 4 : 40_000));
      const len = Math.min(size - i, 3 + Math.floor(random() * 300));
      for (let k = 0; k < len; k++, i++) out[i] = out[i - dist]!;
    } else if (pick < 0.8) {
      const len = Math.min(size - i, 1 + Math.floor(random() * 50));
      for (let k = 0; k < len; k++) out[i++] = 97 + Math.floor(random() * 26);
    } else {
      const len = Math.min(size - i, 1 + Math.floor(random() * 50));
      for (let k = 0; k < len; k++) out[i++] = Math.floor(random() * 256);
    }
  }
  return out;
}

describe('CRC-32', () => {
  it('matches the check value and zlib', () => {
    expect(crc32(new TextEncoder().encode('123456789'))).toBe(0xcbf43926);
    expect(crc32(new Uint8Array(0))).toBe(0);
  });
});

describe('raw inflater', () => {
  it('agrees with the platform decompressor on random streams of every block kind', async () => {
    const random = rng(7);
    for (let round = 0; round < 40; round++) {
      const data = sample(random, Math.floor(random() * 120_000));
      const strategy = [constants.Z_DEFAULT_STRATEGY, constants.Z_FIXED, constants.Z_HUFFMAN_ONLY, constants.Z_RLE][round % 4]!;
      const level = round % 5 === 0 ? 0 : 1 + (round % 9);
      const stream = new Uint8Array(deflateRawSync(data, { level, strategy }));
      const ours = inflateRaw(stream);
      expect(Buffer.from(ours).equals(Buffer.from(await platformInflate(stream))), `round ${round}`).toBe(true);
      expect(Buffer.from(ours).equals(Buffer.from(data)), `round ${round}`).toBe(true);
    }
  });

  it('stops at the cap with its own failure', () => {
    const bomb = new Uint8Array(deflateRawSync(new Uint8Array(5 * 1024 * 1024)));
    expect(() => inflateRaw(bomb, 4_194_304)).toThrow(InflateTooLargeError);
    expect(inflateRaw(bomb, 8_388_608).length).toBe(5 * 1024 * 1024);
    const exact = new Uint8Array(deflateRawSync(new Uint8Array(4096)));
    expect(inflateRaw(exact, 4096).length).toBe(4096);
    expect(() => inflateRaw(exact, 4095)).toThrow('output too large');
  });

  it.each([
    ['empty input', [], 'unexpected end of data'],
    ['block type 3', [0b111], 'bad block type'],
    ['stored length without its complement', [0x01, 0x05, 0x00, 0x00, 0x00], 'bad stored block'],
    ['stored block cut short', [0x01, 0x05, 0x00, 0xfa, 0xff, 0x41], 'unexpected end of data'],
    // Dynamic header: HLIT = 287 codes declared.
    ['too many literal codes', [0x05 | (30 << 3), 0x00, 0x00], 'bad table counts'],
    // Fixed block: distance code 0 (distance 1) before any output.
    ['distance before the start', [0x03, 0x02, 0x00], 'distance too far back'],
  ])('%s fails with "%s"', (_name, bytes, message) => {
    let thrown: unknown;
    try {
      inflateRaw(new Uint8Array(bytes));
    } catch (err) {
      thrown = err;
    }
    expect(thrown).toBeInstanceOf(InflateError);
    expect(thrown).not.toBeInstanceOf(InflateTooLargeError);
    expect((thrown as Error).message).toBe(message);
  });
});

/** Bits LSB first, as DEFLATE packs them; Huffman codes go in most significant bit first. */
class BitWriter {
  private bytes: number[] = [];
  private acc = 0;
  private n = 0;
  bits(value: number, count: number): this {
    for (let i = 0; i < count; i++) this.bit((value >> i) & 1);
    return this;
  }
  code(code: string): this {
    for (const c of code) this.bit(c === '1' ? 1 : 0);
    return this;
  }
  private bit(b: number): void {
    this.acc |= b << this.n;
    if (++this.n === 8) {
      this.bytes.push(this.acc);
      this.acc = 0;
      this.n = 0;
    }
  }
  done(): Uint8Array {
    return new Uint8Array(this.n ? [...this.bytes, this.acc] : this.bytes);
  }
}

/**
 * One dynamic block whose literal code gives "A" and end-of-block two-bit codes
 * ("00", "01") and nothing else: a decodable but incomplete set that zlib
 * refuses. With `third`, a third two-bit literal ("B", "10") still leaves the
 * set incomplete; `over` adds two one-bit codes too many.
 */
function dynamicBlock(extra: 'none' | 'third' | 'over'): Uint8Array {
  const w = new BitWriter().bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(12, 4);
  // Code-length code: 18 → "0", 0 → "10", 2 → "11" (a complete set); 1 → unused.
  const order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2];
  const clen: Record<number, number> = { 18: 1, 0: 2, 2: 2 };
  for (const sym of order) w.bits(clen[sym] ?? 0, 3);
  const lengths = new Array<number>(258).fill(0);
  lengths[65] = 2;
  lengths[256] = 2;
  if (extra === 'third') lengths[66] = 2;
  if (extra === 'over') lengths.fill(2, 67, 72);
  for (let i = 0; i < 258;) {
    let run = 0;
    while (i + run < 258 && lengths[i + run] === 0 && run < 138) run++;
    if (run >= 11) {
      w.code('0').bits(run - 11, 7);
      i += run;
    } else if (lengths[i] === 0) {
      w.code('10');
      i++;
    } else {
      w.code('11');
      i++;
    }
  }
  return w
    .code('00')
    .code(extra === 'third' ? '10' : '00')
    .code(extra === 'over' ? '00' : '01')
    .done();
}

describe('raw inflater code tables', () => {
  it.each([
    ['an incomplete literal set', 'none', 'incomplete literal/lengths set'],
    ['a still incomplete literal set', 'third', 'incomplete literal/lengths set'],
    ['an over-subscribed literal set', 'over', 'over-subscribed literal/lengths set'],
  ] as const)('refuses %s, as zlib does', (_name, extra, message) => {
    const stream = dynamicBlock(extra);
    expect(() => inflateRawSync(stream)).toThrow();
    expect(() => inflateRaw(stream)).toThrow(message);
  });

  it('accepts and refuses what zlib does on damaged streams', () => {
    const random = rng(19);
    const data = sample(random, 3_000);
    const good = new Uint8Array(deflateRawSync(data, { strategy: constants.Z_HUFFMAN_ONLY }));
    let refused = 0;
    for (let round = 0; round < 3_000; round++) {
      const bad = good.slice(0, 40);
      for (let k = 0; k < 1 + (round % 3); k++) bad[Math.floor(random() * 40)]! ^= 1 << Math.floor(random() * 8);
      let zlib = true;
      try {
        inflateRawSync(bad, { finishFlush: constants.Z_SYNC_FLUSH });
      } catch {
        zlib = false;
      }
      let ours = true;
      try {
        inflateRaw(bad);
      } catch (err) {
        // Running out of input is what a cut stream does; zlib only refuses it when told the input ends.
        ours = (err as Error).message === 'unexpected end of data';
      }
      if (!zlib) refused++;
      expect(ours, `round ${round}: ${Buffer.from(bad).toString('hex')}`).toBe(zlib);
    }
    expect(refused).toBeGreaterThan(100);
  });
});

describe('LEB128 and base64url', () => {
  it.each([0, 1, 127, 128, 300, 16_383, 16_384, 4_194_304, 268_435_455])('LEB128 round trip of %i', (n) => {
    const bytes = new Uint8Array(writeLeb128(n));
    expect(readLeb128(bytes, 0, 4)).toEqual({ ok: true, value: n, size: bytes.length });
  });

  it('refuses a missing byte and a fourth byte still continued', () => {
    expect(readLeb128(new Uint8Array([0x80, 0x80]), 0, 4)).toEqual({ ok: false });
    expect(readLeb128(new Uint8Array([0x80, 0x80, 0x80, 0x80, 0x01]), 0, 4)).toEqual({ ok: false });
  });

  it('round-trips every tail length and reads standard base64', () => {
    for (let n = 0; n < 8; n++) {
      const bytes = new Uint8Array(n).map((_, i) => 250 - i * 17);
      const text = toBase64Url(bytes);
      expect(text).not.toMatch(/[=+/]/);
      expect(text.length).toBe(Math.ceil((n * 4) / 3));
      expect(fromBase64Any(text)).toEqual(bytes);
      expect(fromBase64Any(Buffer.from(bytes).toString('base64'))).toEqual(bytes);
    }
    expect(fromBase64Any('abcde')).toBeNull();
    expect(fromBase64Any('ab*d')).toBeNull();
    expect(fromBase64Std('ab-_')).toBeNull();
  });
});
