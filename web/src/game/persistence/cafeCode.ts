// Café codes: one line of text that carries a whole café between devices.
// "SRVN2-" and the base64url of a frame: a format byte, the payload length
// (LEB128), the payload (compact or full save JSON, maybe deflated) and a
// CRC-32. The reader never throws for bad input; every failure is one of the
// kinds below, each with a message that tells the player what to do.
import { durationText as formatDuration, keyText as translate, numberText as formatNumber } from '../../core/i18n/port';
import { parseSave, parseSaveText, type SaveLoadResult, type ReadonlySave } from '../save';
import {
  decodeUtf8Strict,
  encodeUtf8,
  fromBase64Any,
  fromBase64Std,
  readCapped,
  readLeb128,
  toBase64Url,
  trimChars,
  writeLeb128,
} from './binary';
import { fromCompactSave, toCompactSave } from './compactSave';
import { crc32 } from './crc32';
import { InflateTooLargeError, inflateRaw } from './inflate';
import { jsonNestedTooDeep } from './jsonDepth';

export const CODE_PREFIX = 'SRVN2-';
export const CODE_VERSION = 2;
/** Largest payload written, and largest JSON read after inflating. */
export const MAX_PAYLOAD_BYTES = 4_194_304;
/** Longest text the reader looks at. */
export const MAX_CODE_CHARS = 1_500_000;

export const TOO_LARGE_FOR_CODE = 'save too large for a code';

export type CafeCodeErrorKind =
  'empty' | 'notCode' | 'missingStart' | 'truncated' | 'typo' | 'newerCode' | 'newerSave' | 'tooBig' | 'damaged';

export const cafeCodeMessageKeys: Readonly<Record<CafeCodeErrorKind, string>> = {
  empty: 'saveCode.errEmpty',
  notCode: 'saveCode.errNotCode',
  missingStart: 'saveCode.errMissingStart',
  truncated: 'saveCode.errTruncated',
  typo: 'saveCode.errTypo',
  newerCode: 'saveCode.errNewerCode',
  newerSave: 'saveCode.errNewerSave',
  tooBig: 'saveCode.errTooBig',
  damaged: 'saveCode.errDamaged',
};

export type CafeCodeFailure = { ok: false; reason: CafeCodeErrorKind; readonly message: string };
export type CafeCodeSuccess = { ok: true; parsed: SaveLoadResult; legacy?: true };
export type CafeCodeResult = CafeCodeSuccess | CafeCodeFailure;

function fail(reason: CafeCodeErrorKind): CafeCodeFailure {
  return {
    ok: false,
    reason,
    // Read in the locale of the moment, so a language switch reaches an open dialog.
    get message() {
      return translate(cafeCodeMessageKeys[reason]);
    },
  };
}

// ---- platform streams ----

type StreamCtor = new (format: string) => { readable: ReadableStream<Uint8Array>; writable: WritableStream<Uint8Array> };

function platformStream(name: 'CompressionStream' | 'DecompressionStream'): StreamCtor | null {
  const ctor = (globalThis as Record<string, unknown>)[name];
  if (typeof ctor !== 'function') return null;
  try {
    new (ctor as StreamCtor)('deflate-raw');
    return ctor as StreamCtor;
  } catch {
    return null;
  }
}

/** Pipes bytes through a stream; stops with "too large" once the output passes `cap`. */
async function pump(stream: InstanceType<StreamCtor>, bytes: Uint8Array, cap: number): Promise<Uint8Array | 'tooLarge'> {
  const writer = stream.writable.getWriter();
  writer.write(bytes).catch(() => undefined);
  writer.close().catch(() => undefined);
  return (await readCapped(stream.readable.getReader(), cap)) ?? 'tooLarge';
}

/** Raw DEFLATE through the platform, or null where the page has no such stream or it fails. */
export async function platformDeflateRaw(bytes: Uint8Array): Promise<Uint8Array | null> {
  const Ctor = platformStream('CompressionStream');
  if (!Ctor) return null;
  try {
    const out = await pump(new Ctor('deflate-raw'), bytes, Number.MAX_SAFE_INTEGER);
    return out === 'tooLarge' ? null : out;
  } catch {
    return null;
  }
}

// ---- writing ----

export interface EncodeOptions {
  /** "full" writes the whole save JSON; otherwise the compact form. */
  content?: 'compact' | 'full';
  /** false writes the payload stored. */
  compress?: boolean;
}

/** Characters of the base64url text of n bytes, without padding. */
const base64Length = (n: number): number => Math.floor(n / 3) * 4 + (n % 3 === 0 ? 0 : (n % 3) + 1);

export async function encodeCafeCode(save: ReadonlySave, options: EncodeOptions = {}): Promise<string> {
  const compact = options.content !== 'full' && save.version === 2;
  const raw = encodeUtf8(JSON.stringify(compact ? toCompactSave(save) : save));
  let payload = raw;
  let deflated = false;
  if (options.compress !== false) {
    const packed = await platformDeflateRaw(raw);
    if (packed && packed.length < raw.length) {
      payload = packed;
      deflated = true;
    }
  }
  if (payload.length > MAX_PAYLOAD_BYTES) throw new Error(TOO_LARGE_FOR_CODE);
  const format = (compact ? 2 : 0) + (deflated ? 1 : 0);
  const length = writeLeb128(payload.length);
  const frame = new Uint8Array(1 + length.length + payload.length + 4);
  frame[0] = format;
  frame.set(length, 1);
  frame.set(payload, 1 + length.length);
  const end = frame.length - 4;
  new DataView(frame.buffer).setUint32(end, crc32(frame, 0, end));
  // A code the reader would refuse as too long is no code at all.
  if (CODE_PREFIX.length + base64Length(frame.length) > MAX_CODE_CHARS) throw new Error(TOO_LARGE_FOR_CODE);
  return CODE_PREFIX + toBase64Url(frame);
}

// ---- reading ----

export interface DecodeOptions {
  /** false uses the built-in inflater even where the platform has one. */
  decompress?: boolean;
}

const QUOTES = `"'\`\u201c\u201d\u2018\u2019`;
const PREFIX = /^SRVN(\d{1,6})-/i;
const BASE64URL_RUN = /^[A-Za-z0-9_-]{40,}$/;
const OTHER_PREFIX = /^[A-Za-z]{2,8}\d+-/;
const BASE64_ANY = /^[A-Za-z0-9_+/=-]*$/;

export function cleanCodeText(text: string): string {
  return trimChars(text.replace(/\s+/g, ''), QUOTES);
}

type LegacyRead = { ok: true; parsed: SaveLoadResult } | { ok: false; newer: boolean };

/** The older save code: "SVSAVE1:" and base64 of the save JSON, or the save JSON itself. */
export function readLegacyCode(input: string, now: number = Date.now()): LegacyRead {
  const text = trimChars(input.trim(), QUOTES).trim();
  if (text === '') return { ok: false, newer: false };
  let json: string;
  if (text.startsWith('{')) {
    json = text;
  } else {
    const body = text.replace(/^svsave1:/i, '').replace(/\s+/g, '');
    const bytes = fromBase64Std(body);
    const decoded = bytes ? decodeUtf8Strict(bytes) : null;
    if (decoded === null) return { ok: false, newer: false };
    json = decoded;
  }
  // Capped before parsing, as a code's payload is: nesting past any café's
  // would hold the page for seconds.
  if (json.length > MAX_PAYLOAD_BYTES || jsonNestedTooDeep(json)) return { ok: false, newer: false };
  const parsed = parseSaveText(json, now);
  if (parsed.status === 'ok' || parsed.status === 'migrated') return { ok: true, parsed };
  return { ok: false, newer: parsed.newer === true };
}

async function inflatePayload(payload: Uint8Array, options: DecodeOptions): Promise<Uint8Array | CafeCodeFailure> {
  const Ctor = options.decompress === false ? null : platformStream('DecompressionStream');
  if (Ctor) {
    try {
      const out = await pump(new Ctor('deflate-raw'), payload, MAX_PAYLOAD_BYTES);
      return out === 'tooLarge' ? fail('tooBig') : out;
    } catch {
      return fail('damaged');
    }
  }
  try {
    return inflateRaw(payload, MAX_PAYLOAD_BYTES);
  } catch (err) {
    return fail(err instanceof InflateTooLargeError ? 'tooBig' : 'damaged');
  }
}

export async function decodeCafeCode(
  text: unknown,
  now: number = Date.now(),
  options: DecodeOptions = {},
): Promise<CafeCodeResult> {
  if (typeof text !== 'string') return fail('empty');
  if (text.length > MAX_CODE_CHARS) return fail('tooBig');
  const cleaned = cleanCodeText(text);
  if (cleaned === '') return fail('empty');

  const prefix = PREFIX.exec(cleaned);
  if (!prefix) {
    if (/^svsave1:/i.test(cleaned) || cleaned.startsWith('{')) {
      const legacy = readLegacyCode(text, now);
      if (legacy.ok) return { ok: true, parsed: legacy.parsed, legacy: true };
      return fail(legacy.newer ? 'newerSave' : 'damaged');
    }
    if (BASE64URL_RUN.test(cleaned) && !OTHER_PREFIX.test(cleaned)) return fail('missingStart');
    return fail('notCode');
  }

  const version = Number(prefix[1]);
  if (version > CODE_VERSION) return fail('newerCode');
  if (version < 1) return fail('notCode');

  const body = cleaned.slice(prefix[0].length);
  if (body.length < 12) return fail('truncated');
  const bytes = fromBase64Any(body);
  if (!bytes) return fail(BASE64_ANY.test(body) ? 'truncated' : 'typo');
  if (bytes.length === 0) return fail('truncated');

  let header: number;
  let length: number;
  const format = bytes[0]!;
  if (version === 1) {
    if (bytes.length < 8) return fail('truncated');
    header = 4;
    length = (bytes[1]! << 16) | (bytes[2]! << 8) | bytes[3]!;
    if (format > 1) return fail(bytes.length === header + length + 4 ? 'typo' : 'damaged');
  } else {
    const leb = readLeb128(bytes, 1, 4);
    if (!leb.ok) return fail('truncated');
    header = 1 + leb.size;
    length = leb.value;
    if (format > 3) return fail(bytes.length === header + length + 4 ? 'typo' : 'damaged');
  }
  const total = header + length + 4;
  if (bytes.length < total) return fail('truncated');
  if (bytes.length > total) return fail('typo');
  const stored = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(header + length);
  if (crc32(bytes, 0, header + length) !== stored) return fail('typo');

  let payload = bytes.subarray(header, header + length);
  if (format === 1 || format === 3) {
    const inflated = await inflatePayload(payload, options);
    if (!(inflated instanceof Uint8Array)) return inflated;
    payload = inflated;
  }
  if (payload.length > MAX_PAYLOAD_BYTES) return fail('tooBig');
  const json = decodeUtf8Strict(payload);
  if (json === null || jsonNestedTooDeep(json)) return fail('damaged');
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    return fail('damaged');
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return fail('damaged');
  if (format >= 2) {
    try {
      value = fromCompactSave(value);
    } catch {
      return fail('damaged');
    }
  }
  const parsed = parseSave(value, now);
  if (parsed.status === 'ok' || parsed.status === 'migrated') return { ok: true, parsed };
  return fail(parsed.newer ? 'newerSave' : 'damaged');
}

// ---- summary and file ----

export interface CafeSummary {
  size: number;
  cats: number;
  beans: number;
  focusMinutes: number;
  souvenirs: number;
  outfits: number;
  founding: boolean;
}

export function cafeSummary(save: ReadonlySave): CafeSummary {
  return {
    size: save.cafe.size,
    cats: Object.values(save.cats).filter((c) => c.status === 'resident').length,
    beans: save.beans,
    focusMinutes: Math.floor(save.lifetime.focusSeconds / 60),
    souvenirs: save.errands ? Object.keys(save.errands.found).length : 0,
    outfits: save.ownedOutfits.length,
    founding: save.founding !== undefined,
  };
}

export interface SummaryRow {
  label: string;
  value: string;
}

export function cafeSummaryRows(summary: CafeSummary): SummaryRow[] {
  return [
    { label: translate('saveCode.rowSize'), value: translate('saveCode.sizeValue', { size: formatNumber(summary.size) }) },
    { label: translate('saveCode.rowCats'), value: formatNumber(summary.cats) },
    { label: translate('saveCode.rowBeans'), value: formatNumber(summary.beans) },
    { label: translate('saveCode.rowFocus'), value: formatDuration(summary.focusMinutes * 60) },
    { label: translate('saveCode.rowSouvenirs'), value: formatNumber(summary.souvenirs) },
  ];
}

const two = (n: number): string => String(n).padStart(2, '0');

export function cafeCodeFileName(date: Date = new Date()): string {
  return `sorvane-cafe-${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}.txt`;
}

export function cafeCodeFileText(code: string): string {
  const lines: string[] = [];
  for (let i = 0; i < code.length; i += 64) lines.push(code.slice(i, i + 64));
  // The way to the paste box as the strip labels it, in the player's language.
  const path = ['buildMenu.tab.more', 'settings.moveCafe', 'settings.movePaste'].map((k) => translate(k)).join(' › ');
  return `${translate('saveCode.fileNote', { path })}\n\n${lines.join('\n')}\n`;
}

/** The code inside a saved file's text (the caller trims it). */
export function extractCodeFromFile(text: string): string {
  const code = /SRVN\d{1,6}-/i.exec(text);
  if (code) return text.slice(code.index);
  const legacy = /svsave1:/i.exec(text);
  if (legacy) return text.slice(legacy.index);
  return text;
}
