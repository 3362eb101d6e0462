import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  classifyCodeInput,
  fetchCafeCode,
  formatShortCode,
  normalizeShortCode,
  transferServiceOrigin,
  uploadCafeCode,
  type TransferClient,
} from '../../src/storage/transfer';
import { startTransferServer, type FakeTransferServer } from '../support/transferServer';

let server: FakeTransferServer;
let client: TransferClient;

beforeAll(async () => {
  server = await startTransferServer();
  client = { base: server.base, timeoutMs: 5_000 };
});
afterAll(() => server.close());
beforeEach(() => {
  server.fault = null;
  server.requests.length = 0;
});

describe('short codes', () => {
  it.each([
    ['k7q-m2p', 'K7QM2P'],
    [' k7q m2p ', 'K7QM2P'],
    ['K.7_Q-M 2P', 'K7QM2P'],
    ['K7Q-M2O', null],
    ['K7Q-M2I', null],
    ['L7Q-M2P', null],
    ['U7Q-M2P', null],
    ['07Q-M2P', null],
    ['17Q-M2P', null],
    ['K7Q-M2PX', null],
  ])('normalizes %j to %j', (input, want) => {
    expect(normalizeShortCode(input)).toBe(want);
  });

  it('formats and classifies input', () => {
    expect(formatShortCode('k7qm2p')).toBe('K7Q-M2P');
    expect(formatShortCode('k7q')).toBe('K7Q');
    expect(classifyCodeInput('k7q-m2p')).toBe('short');
    expect(classifyCodeInput('K7QM2PX')).toBe('badShort');
    expect(classifyCodeInput('K7QM2PXK7QM2P')).toBe('long');
    expect(classifyCodeInput('srvn2-abc')).toBe('long');
    expect(classifyCodeInput('  ')).toBe('long');
  });

  it.each([
    [null, false, 'https://sorvane.app'],
    [{ protocol: 'https:', hostname: 'sorvane.app', origin: 'https://sorvane.app' }, true, 'https://sorvane.app'],
    [
      { protocol: 'https:', hostname: 'play.sorvane.cafe', origin: 'https://play.sorvane.cafe' },
      false,
      'https://play.sorvane.cafe',
    ],
    [{ protocol: 'http:', hostname: '127.0.0.1', origin: 'http://127.0.0.1:5173' }, false, 'http://127.0.0.1:5173'],
    [{ protocol: 'http:', hostname: '127.0.0.1', origin: 'http://127.0.0.1:5173' }, true, 'https://sorvane.app'],
    [{ protocol: 'https:', hostname: 'evil.example', origin: 'https://evil.example' }, false, 'https://sorvane.app'],
    [{ protocol: 'file:', hostname: '', origin: 'null' }, false, 'https://sorvane.app'],
  ])('service origin of %j (app shell %s) is %s', (location, force, want) => {
    expect(transferServiceOrigin(location, force)).toBe(want);
  });
});

describe('transfer client against the service', () => {
  it('uploads and fetches a code once', async () => {
    const up = await uploadCafeCode('SRVN2-AAAA', client);
    expect(up.ok).toBe(true);
    if (!up.ok) return;
    expect(up.expiresIn).toBe(900);
    const post = server.requests[0]!;
    expect(post.method).toBe('POST');
    expect(post.headers['content-type']).toBe('text/plain;charset=UTF-8');
    expect(post.headers.cookie).toBeUndefined();
    expect(await fetchCafeCode(formatShortCode(up.code).toLowerCase(), client)).toEqual({ ok: true, cafe: 'SRVN2-AAAA' });
    expect(await fetchCafeCode(up.code, client)).toEqual({ ok: false, error: 'gone' });
  });

  it.each([
    ['{"code":"k7q-m2p","expiresIn":0}', { ok: true, code: 'K7QM2P', expiresIn: 900 }],
    ['{"code":"K7QM2P","expiresIn":120}', { ok: true, code: 'K7QM2P', expiresIn: 120 }],
    ['{"code":"K7QM2P"}', { ok: true, code: 'K7QM2P', expiresIn: 900 }],
    ['{"code":"K7QM2O","expiresIn":900}', { ok: false, error: 'unavailable' }],
    ['{"code":7,"expiresIn":900}', { ok: false, error: 'unavailable' }],
    ['not json', { ok: false, error: 'unavailable' }],
  ])('upload reply %s', async (reply, want) => {
    server.fault = { uploadReply: reply };
    expect(await uploadCafeCode('SRVN2-AAAA', client)).toEqual(want);
  });

  // Only a code can expire: a 404 or 410 to an upload means no transfer service answers there.
  it.each([
    [404, 'unavailable', 'gone'],
    [410, 'unavailable', 'gone'],
    [429, 'rate', 'rate'],
    [400, 'invalid', 'invalid'],
    [500, 'unavailable', 'unavailable'],
    [503, 'unavailable', 'unavailable'],
  ])('status %i: an upload is %s, a fetch %s', async (status, upload, fetched) => {
    server.fault = { status };
    expect(await uploadCafeCode('SRVN2-AAAA', client)).toEqual({ ok: false, error: upload });
    expect(await fetchCafeCode('K7QM2P', client)).toEqual({ ok: false, error: fetched });
  });

  it('an HTML page is unavailable, a stalled reply offline, a closed port offline', async () => {
    server.fault = 'html';
    expect(await fetchCafeCode('K7QM2P', client)).toEqual({ ok: false, error: 'unavailable' });
    server.fault = 'stall';
    const impatient = { ...client, timeoutMs: 200 };
    expect(await fetchCafeCode('K7QM2P', impatient)).toEqual({ ok: false, error: 'offline' });
    expect(await uploadCafeCode('SRVN2-AAAA', impatient)).toEqual({ ok: false, error: 'offline' });
    expect(await fetchCafeCode('K7QM2P', { base: 'http://127.0.0.1:9', timeoutMs: 300 })).toEqual({
      ok: false,
      error: 'offline',
    });
  });

  it('refuses a malformed short code without a request', async () => {
    expect(await fetchCafeCode('K7Q-M2O', client)).toEqual({ ok: false, error: 'invalid' });
    expect(server.requests).toHaveLength(0);
  });

  it('refuses a body too large to be a café code', async () => {
    server.codes.set('K7QM2P', `SRVN2-${'A'.repeat(2_100_000)}`);
    expect(await fetchCafeCode('K7QM2P', client)).toEqual({ ok: false, error: 'unavailable' });
  });

  it('passes no-store and omit to the request function and aborts after the timeout', async () => {
    const seen: RequestInit[] = [];
    const never: TransferClient = {
      base: 'https://sorvane.app/',
      timeoutMs: 20,
      request: (url, init) => {
        seen.push({ ...init, body: url });
        return new Promise((_ok, fail) => init.signal?.addEventListener('abort', () => fail(new Error('aborted'))));
      },
    };
    expect(await fetchCafeCode('K7QM2P', never)).toEqual({ ok: false, error: 'offline' });
    expect(seen[0]).toMatchObject({
      cache: 'no-store',
      credentials: 'omit',
      method: 'GET',
      body: 'https://sorvane.app/api/transfer/K7QM2P',
    });
  });
});
