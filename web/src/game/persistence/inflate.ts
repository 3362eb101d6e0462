// A raw DEFLATE (RFC 1951) decoder for pages without a platform
// decompression stream. Output is capped: a few hundred bytes of input can
// ask for gigabytes, and a café code must never be able to do that.

export class InflateError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'InflateError';
  }
}

/** The output would pass the cap; told apart from damaged input by its class. */
export class InflateTooLargeError extends InflateError {
  constructor() {
    super('output too large');
    this.name = 'InflateTooLargeError';
  }
}

export const DEFAULT_INFLATE_CAP = 8_388_608;

const LENGTH_BASE = [
  3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258,
];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DIST_BASE = [
  1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289,
  16385, 24577,
];
const DIST_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];
const CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];

/** A canonical Huffman code as counts per length and symbols in code order. */
interface Huffman {
  counts: Uint16Array;
  symbols: Uint16Array;
  /** Codes left unused (0 for a complete code; below 0 when over-subscribed). */
  left: number;
  /** The longest code length in use (0 when no symbol has a code). */
  longest: number;
}

function buildHuffman(lengths: ArrayLike<number>, n: number): Huffman {
  const counts = new Uint16Array(16);
  for (let i = 0; i < n; i++) counts[lengths[i]!]!++;
  counts[0] = 0;
  let left = 1;
  let longest = 0;
  for (let len = 1; len <= 15; len++) {
    left = left * 2 - counts[len]!;
    if (counts[len]! > 0) longest = len;
  }
  const offsets = new Uint16Array(16);
  for (let len = 1; len < 15; len++) offsets[len + 1] = offsets[len]! + counts[len]!;
  const symbols = new Uint16Array(n);
  for (let i = 0; i < n; i++) {
    const len = lengths[i]!;
    if (len !== 0) symbols[offsets[len]!++] = i;
  }
  return { counts, symbols, left, longest };
}

/**
 * The code-length checks zlib makes, so this fallback refuses exactly what the
 * platform's decoder refuses: no over-subscribed set, and no incomplete one
 * except a lone one-bit code (a block with a single literal or distance) or,
 * for the code-length code, a set with no codes at all.
 */
function checkedHuffman(lengths: ArrayLike<number>, n: number, what: 'code lengths' | 'literal/lengths' | 'distances'): Huffman {
  const h = buildHuffman(lengths, n);
  if (h.left < 0) throw new InflateError(`over-subscribed ${what} set`);
  if (h.left > 0 && h.longest !== 0 && (what === 'code lengths' || h.longest !== 1))
    throw new InflateError(`incomplete ${what} set`);
  return h;
}

let fixedTables: { lit: Huffman; dist: Huffman } | null = null;

function fixed(): { lit: Huffman; dist: Huffman } {
  if (fixedTables) return fixedTables;
  const lit = new Uint8Array(288);
  lit.fill(8, 0, 144);
  lit.fill(9, 144, 256);
  lit.fill(7, 256, 280);
  lit.fill(8, 280, 288);
  const dist = new Uint8Array(30).fill(5);
  fixedTables = { lit: buildHuffman(lit, 288), dist: buildHuffman(dist, 30) };
  return fixedTables;
}

export class RawInflater {
  private pos = 0;
  private bitBuf = 0;
  private bitCount = 0;
  private out: Uint8Array;
  private outLen = 0;

  constructor(
    private readonly input: Uint8Array,
    private readonly cap: number = DEFAULT_INFLATE_CAP,
  ) {
    this.out = new Uint8Array(Math.min(cap, Math.max(1024, 4 * input.length)));
  }

  inflate(): Uint8Array {
    let final = 0;
    while (!final) {
      final = this.bits(1);
      const type = this.bits(2);
      if (type === 0) this.stored();
      else if (type === 1) this.codes(fixed().lit, fixed().dist);
      else if (type === 2) this.dynamic();
      else throw new InflateError('bad block type');
    }
    return this.out.slice(0, this.outLen);
  }

  private bits(need: number): number {
    while (this.bitCount < need) {
      if (this.pos >= this.input.length) throw new InflateError('unexpected end of data');
      this.bitBuf |= this.input[this.pos++]! << this.bitCount;
      this.bitCount += 8;
    }
    const v = this.bitBuf & ((1 << need) - 1);
    this.bitBuf >>>= need;
    this.bitCount -= need;
    return v;
  }

  private ensure(extra: number): void {
    const need = this.outLen + extra;
    if (need <= this.out.length) return;
    if (need > this.cap) throw new InflateTooLargeError();
    let size = this.out.length;
    while (size < need) size *= 2;
    const grown = new Uint8Array(Math.min(size, this.cap));
    grown.set(this.out.subarray(0, this.outLen));
    this.out = grown;
  }

  private stored(): void {
    this.bitBuf = 0;
    this.bitCount = 0;
    if (this.pos + 4 > this.input.length) throw new InflateError('unexpected end of data');
    const inp = this.input;
    const len = inp[this.pos]! | (inp[this.pos + 1]! << 8);
    const nlen = inp[this.pos + 2]! | (inp[this.pos + 3]! << 8);
    this.pos += 4;
    if (len !== (~nlen & 0xffff)) throw new InflateError('bad stored block');
    if (this.pos + len > inp.length) throw new InflateError('unexpected end of data');
    this.ensure(len);
    this.out.set(inp.subarray(this.pos, this.pos + len), this.outLen);
    this.outLen += len;
    this.pos += len;
  }

  private decode(h: Huffman): number {
    let code = 0;
    let first = 0;
    let index = 0;
    for (let len = 1; len <= 15; len++) {
      code |= this.bits(1);
      const count = h.counts[len]!;
      if (code - first < count) return h.symbols[index + code - first]!;
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    throw new InflateError('bad code');
  }

  private dynamic(): void {
    const nlen = this.bits(5) + 257;
    const ndist = this.bits(5) + 1;
    const ncode = this.bits(4) + 4;
    if (nlen > 286 || ndist > 30) throw new InflateError('bad table counts');
    const lengths = new Uint8Array(320);
    for (let i = 0; i < ncode; i++) lengths[CODE_LENGTH_ORDER[i]!] = this.bits(3);
    for (let i = ncode; i < 19; i++) lengths[CODE_LENGTH_ORDER[i]!] = 0;
    const lencode = checkedHuffman(lengths, 19, 'code lengths');
    const all = new Uint8Array(nlen + ndist);
    let i = 0;
    while (i < nlen + ndist) {
      const sym = this.decode(lencode);
      if (sym < 16) {
        all[i++] = sym;
        continue;
      }
      let value = 0;
      let repeat: number;
      if (sym === 16) {
        if (i === 0) throw new InflateError('repeat with no previous length');
        value = all[i - 1]!;
        repeat = 3 + this.bits(2);
      } else if (sym === 17) {
        repeat = 3 + this.bits(3);
      } else {
        repeat = 11 + this.bits(7);
      }
      if (i + repeat > nlen + ndist) throw new InflateError('too many lengths');
      all.fill(value, i, i + repeat);
      i += repeat;
    }
    if (all[256] === 0) throw new InflateError('no end-of-block code');
    this.codes(
      checkedHuffman(all.subarray(0, nlen), nlen, 'literal/lengths'),
      checkedHuffman(all.subarray(nlen), ndist, 'distances'),
    );
  }

  private codes(lit: Huffman, dist: Huffman): void {
    for (;;) {
      const sym = this.decode(lit);
      if (sym < 256) {
        this.ensure(1);
        this.out[this.outLen++] = sym;
        continue;
      }
      if (sym === 256) return;
      const li = sym - 257;
      if (li >= 29) throw new InflateError('bad length symbol');
      const len = LENGTH_BASE[li]! + this.bits(LENGTH_EXTRA[li]!);
      const ds = this.decode(dist);
      if (ds >= 30) throw new InflateError('bad distance symbol');
      const d = DIST_BASE[ds]! + this.bits(DIST_EXTRA[ds]!);
      if (d > this.outLen) throw new InflateError('distance too far back');
      this.ensure(len);
      const out = this.out;
      let at = this.outLen;
      // Byte by byte, so an overlapping copy repeats what it just wrote.
      for (let k = 0; k < len; k++, at++) out[at] = out[at - d]!;
      this.outLen = at;
    }
  }
}

export function inflateRaw(bytes: Uint8Array, cap: number = DEFAULT_INFLATE_CAP): Uint8Array {
  return new RawInflater(bytes, cap).inflate();
}
