// Byte-level helpers of the café code: unsigned LEB128, base64url (reading
// standard base64 too) and strict UTF-8.

/** Unsigned LEB128: seven bits a byte, low group first, high bit on all but the last. */
export function writeLeb128(value: number): number[] {
  if (!Number.isSafeInteger(value) || value < 0) throw new RangeError('LEB128 needs a non-negative integer');
  const out: number[] = [];
  let v = value;
  do {
    let byte = v % 128;
    v = Math.floor(v / 128);
    if (v > 0) byte |= 0x80;
    out.push(byte);
  } while (v > 0);
  return out;
}

export type Leb128Read = { ok: true; value: number; size: number } | { ok: false };

/** Reads at most `maxBytes` bytes from `at`; a missing byte or a still-continued last byte fails. */
export function readLeb128(bytes: Uint8Array, at: number, maxBytes: number): Leb128Read {
  let value = 0;
  let scale = 1;
  for (let i = 0; i < maxBytes; i++) {
    const byte = bytes[at + i];
    if (byte === undefined) return { ok: false };
    value += (byte & 0x7f) * scale;
    scale *= 128;
    if ((byte & 0x80) === 0) return { ok: true, value, size: i + 1 };
  }
  return { ok: false };
}

const URL_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const STD_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

const DECODE = (() => {
  const t = new Int16Array(128).fill(-1);
  for (let i = 0; i < 64; i++) {
    t[URL_ALPHABET.charCodeAt(i)] = i;
    t[STD_ALPHABET.charCodeAt(i)] = i;
  }
  return t;
})();

function encodeWith(bytes: Uint8Array, alphabet: string, pad: boolean): string {
  let out = '';
  const n = bytes.length;
  let i = 0;
  for (; i + 2 < n; i += 3) {
    const v = (bytes[i]! << 16) | (bytes[i + 1]! << 8) | bytes[i + 2]!;
    out += alphabet[(v >> 18) & 63]! + alphabet[(v >> 12) & 63]! + alphabet[(v >> 6) & 63]! + alphabet[v & 63]!;
  }
  if (i < n) {
    const b0 = bytes[i]!;
    const b1 = i + 1 < n ? bytes[i + 1]! : 0;
    const v = (b0 << 16) | (b1 << 8);
    out += alphabet[(v >> 18) & 63]! + alphabet[(v >> 12) & 63]!;
    if (i + 1 < n) out += alphabet[(v >> 6) & 63]!;
    else if (pad) out += '=';
    if (pad) out += '=';
  }
  return out;
}

/** base64url without padding: a last group of one byte gives two characters, of two bytes three. */
export function toBase64Url(bytes: Uint8Array): string {
  return encodeWith(bytes, URL_ALPHABET, false);
}

export function toBase64(bytes: Uint8Array): string {
  return encodeWith(bytes, STD_ALPHABET, true);
}

/**
 * The text without any of `chars` at either end. A plain scan from each end:
 * a pattern such as /[…]+$/ retries from every position of a long inner run
 * and takes quadratic time on pasted text.
 */
export function trimChars(text: string, chars: string, ends: 'both' | 'end' = 'both'): string {
  let start = 0;
  let end = text.length;
  if (ends === 'both') while (start < end && chars.includes(text[start]!)) start++;
  while (end > start && chars.includes(text[end - 1]!)) end--;
  return start === 0 && end === text.length ? text : text.slice(start, end);
}

/**
 * Decodes base64url or standard base64 (either alphabet, trailing "=" ignored).
 * Null when a character is outside both alphabets or the length cannot be base64.
 */
export function fromBase64Any(text: string): Uint8Array | null {
  let end = text.length;
  while (end > 0 && text.charCodeAt(end - 1) === 61) end--;
  if (end % 4 === 1) return null;
  const out = new Uint8Array(Math.floor((end * 3) / 4));
  let acc = 0;
  let bits = 0;
  let o = 0;
  for (let i = 0; i < end; i++) {
    const code = text.charCodeAt(i);
    const v = code < 128 ? DECODE[code]! : -1;
    if (v < 0) return null;
    acc = ((acc << 6) | v) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[o++] = (acc >> bits) & 0xff;
    }
  }
  return out;
}

/** Standard base64 only (RFC 4648 section 4), padding optional. */
export function fromBase64Std(text: string): Uint8Array | null {
  if (/[-_]/.test(text)) return null;
  const stripped = trimChars(text, '=', 'end');
  if (text.length - stripped.length > 2) return null;
  return fromBase64Any(text);
}

const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

/** UTF-8 text, or null on an invalid sequence. */
export function decodeUtf8Strict(bytes: Uint8Array): string | null {
  try {
    return strictUtf8.decode(bytes);
  } catch {
    return null;
  }
}

export function encodeUtf8(text: string): Uint8Array {
  return new TextEncoder().encode(text);
}

/**
 * Reads a byte stream to its end, joined; null (after cancelling the stream)
 * as soon as more than `cap` bytes arrive, so an oversized body or a
 * decompression bomb is never held whole.
 */
export async function readCapped(reader: ReadableStreamDefaultReader<Uint8Array>, cap: number): Promise<Uint8Array | null> {
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (total > cap) {
      await reader.cancel().catch(() => undefined);
      return null;
    }
    chunks.push(value);
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}
