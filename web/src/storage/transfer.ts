// The short-code transfer service: a café code is kept for fifteen minutes
// under six characters that are easy to read aloud and type.
import { LEGACY_PRODUCT_HOST, PRODUCT_HOST } from '../core/appConstants';
import { readCapped, trimChars } from '../game/persistence/binary';
import {
  normalizeShortCode,
  type FetchResult,
  type TransferErrorKind,
  type TransferService,
  type UploadResult,
} from '../game/persistence/shortCode';

export {
  classifyCodeInput,
  formatShortCode,
  normalizeShortCode,
  type FetchResult,
  type UploadResult,
} from '../game/persistence/shortCode';

export const DEFAULT_EXPIRES_IN = 900;
export const TRANSFER_TIMEOUT_MS = 15_000;
/** A café code is at most 1,500,000 characters; a reply far past that is not one. */
export const MAX_FETCH_BODY_BYTES = 2_000_000;
export const MAX_UPLOAD_REPLY_BYTES = 16_384;

export type RequestFunction = (url: string, init: RequestInit) => Promise<Response>;

export interface TransferClient {
  base: string;
  request?: RequestFunction;
  timeoutMs?: number;
}

export const DEFAULT_TRANSFER_ORIGIN = `https://${PRODUCT_HOST}`;

interface LocationLike {
  protocol: string;
  hostname: string;
  origin: string;
}

function isServiceHost(hostname: string): boolean {
  const h = hostname.toLowerCase();
  if (h === PRODUCT_HOST || h === `www.${PRODUCT_HOST}`) return true;
  if (h === LEGACY_PRODUCT_HOST || h.endsWith(`.${LEGACY_PRODUCT_HOST}`)) return true;
  return h === 'localhost' || h === '127.0.0.1' || h === '[::1]';
}

/** The page's own origin where it is served by us or locally; the product's host otherwise. */
export function transferServiceOrigin(location: LocationLike | null | undefined, forceDefault = false): string {
  if (forceDefault || !location) return DEFAULT_TRANSFER_ORIGIN;
  if (location.protocol !== 'https:' && location.protocol !== 'http:') return DEFAULT_TRANSFER_ORIGIN;
  return isServiceHost(location.hostname) ? location.origin : DEFAULT_TRANSFER_ORIGIN;
}

/** A refusal's kind; only a fetched code can be gone (expired or used): an upload refused so finds no service. */
function statusError(status: number, codeAsked: boolean): TransferErrorKind {
  if (status === 404 || status === 410) return codeAsked ? 'gone' : 'unavailable';
  if (status === 429) return 'rate';
  if (status === 400) return 'invalid';
  return 'unavailable';
}

class TooLarge extends Error {}

/** The body as text, refusing one longer than `limit` bytes without reading it all. */
async function readLimited(response: Response, limit: number): Promise<string> {
  const declared = Number(response.headers.get('content-length'));
  if (Number.isFinite(declared) && declared > limit) throw new TooLarge();
  if (!response.body) {
    const text = await response.text();
    if (text.length > limit) throw new TooLarge();
    return text;
  }
  const all = await readCapped(response.body.getReader(), limit);
  if (!all) throw new TooLarge();
  return new TextDecoder().decode(all);
}

type Exchange = { ok: true; text: string } | { ok: false; error: TransferErrorKind };

async function exchange(
  client: TransferClient,
  path: string,
  init: RequestInit,
  limit: number,
  codeAsked: boolean,
): Promise<Exchange> {
  const request: RequestFunction = client.request ?? ((url, i) => fetch(url, i));
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), client.timeoutMs ?? TRANSFER_TIMEOUT_MS);
  try {
    const base = trimChars(client.base, '/', 'end');
    let response: Response;
    try {
      response = await request(`${base}${path}`, { ...init, cache: 'no-store', credentials: 'omit', signal: controller.signal });
    } catch {
      return { ok: false, error: 'offline' };
    }
    if (!response.ok) {
      void response.body?.cancel().catch(() => undefined);
      return { ok: false, error: statusError(response.status, codeAsked) };
    }
    try {
      return { ok: true, text: await readLimited(response, limit) };
    } catch (err) {
      // A body cut off by the timeout means we never heard the whole answer.
      if (!(err instanceof TooLarge) && controller.signal.aborted) return { ok: false, error: 'offline' };
      return { ok: false, error: 'unavailable' };
    }
  } finally {
    clearTimeout(timer);
  }
}

export async function uploadCafeCode(code: string, client: TransferClient): Promise<UploadResult> {
  const got = await exchange(
    client,
    '/api/transfer',
    { method: 'POST', body: code, headers: { 'Content-Type': 'text/plain;charset=UTF-8' } },
    MAX_UPLOAD_REPLY_BYTES,
    false,
  );
  if (!got.ok) return got;
  let reply: unknown;
  try {
    reply = JSON.parse(got.text);
  } catch {
    return { ok: false, error: 'unavailable' };
  }
  if (typeof reply !== 'object' || reply === null) return { ok: false, error: 'unavailable' };
  const { code: short, expiresIn } = reply as { code?: unknown; expiresIn?: unknown };
  const normalized = typeof short === 'string' ? normalizeShortCode(short) : null;
  if (normalized === null) return { ok: false, error: 'unavailable' };
  const seconds = typeof expiresIn === 'number' && Number.isFinite(expiresIn) && expiresIn > 0 ? expiresIn : DEFAULT_EXPIRES_IN;
  return { ok: true, code: normalized, expiresIn: seconds };
}

export async function fetchCafeCode(shortCode: string, client: TransferClient): Promise<FetchResult> {
  const code = normalizeShortCode(shortCode);
  if (code === null) return { ok: false, error: 'invalid' };
  const got = await exchange(client, `/api/transfer/${code}`, { method: 'GET' }, MAX_FETCH_BODY_BYTES, true);
  if (!got.ok) return got;
  const cafe = got.text.trim();
  if (!cafe.startsWith('SRVN') && !cafe.startsWith('SVSAVE')) return { ok: false, error: 'unavailable' };
  return { ok: true, cafe };
}

/** The service the move dialog is handed, over one client. */
export function transferService(client: TransferClient): TransferService {
  return { upload: (code) => uploadCafeCode(code, client), fetch: (short) => fetchCafeCode(short, client) };
}
