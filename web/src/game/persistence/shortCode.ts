// Short transfer codes: six characters that are easy to read aloud and type,
// how typed input is told apart from a long café code, and what the transfer
// service can answer. The network client lives in `storage/transfer.ts`.
import { keyText as translate } from '../../core/i18n/port';

export const SHORT_ALPHABET = '23456789ABCDEFGHJKMNPQRSTVWXYZ';

export type TransferErrorKind = 'offline' | 'gone' | 'rate' | 'invalid' | 'unavailable';

export const transferMessageKeys: Readonly<Record<TransferErrorKind, string>> = {
  offline: 'moveCafe.errOffline',
  gone: 'moveCafe.errExpired',
  rate: 'moveCafe.errRate',
  invalid: 'moveCafe.shortInvalid',
  unavailable: 'moveCafe.errUnavailable',
};

export function transferErrorMessage(kind: TransferErrorKind): string {
  return translate(transferMessageKeys[kind]);
}

export type UploadResult = { ok: true; code: string; expiresIn: number } | { ok: false; error: TransferErrorKind };
export type FetchResult = { ok: true; cafe: string } | { ok: false; error: TransferErrorKind };

/** The transfer service as the move dialog uses it: send a code, fetch one. */
export interface TransferService {
  upload(code: string): Promise<UploadResult>;
  fetch(shortCode: string): Promise<FetchResult>;
}

const stripSeparators = (text: string): string => text.replace(/[\s\-_.]+/g, '');

export function normalizeShortCode(text: string): string | null {
  const code = stripSeparators(String(text)).toUpperCase();
  if (code.length !== 6) return null;
  for (const ch of code) if (!SHORT_ALPHABET.includes(ch)) return null;
  return code;
}

export function formatShortCode(text: string): string {
  const code = stripSeparators(String(text)).toUpperCase();
  return code.length === 6 ? `${code.slice(0, 3)}-${code.slice(3)}` : code;
}

export function classifyCodeInput(text: string): 'short' | 'long' | 'badShort' {
  if (normalizeShortCode(text) !== null) return 'short';
  const bare = stripSeparators(text);
  if (/^(SRVN|SVSAVE)/i.test(bare) || bare.length > 12 || bare === '') return 'long';
  return 'badShort';
}
