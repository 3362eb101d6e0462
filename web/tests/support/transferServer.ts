// A stand-in for the short-code transfer service on 127.0.0.1, for tests.
// Codes are kept until fetched once; `fault` switches the replies to the
// failures the client must handle.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export type TransferFault =
  | null
  /** Answer every request with this status. */
  | { status: number }
  /** Answer 200 with an HTML page. */
  | 'html'
  /** Accept the request and never answer. */
  | 'stall'
  /** Answer uploads with this JSON text. */
  | { uploadReply: string };

export interface FakeTransferServer {
  base: string;
  fault: TransferFault;
  /** Stored codes by short code. */
  readonly codes: Map<string, string>;
  readonly requests: { method: string; path: string; body: string; headers: IncomingMessage['headers'] }[];
  close(): Promise<void>;
}

const ALPHABET = '23456789ABCDEFGHJKMNPQRSTVWXYZ';

export async function startTransferServer(): Promise<FakeTransferServer> {
  const codes = new Map<string, string>();
  const requests: FakeTransferServer['requests'] = [];
  const stalled = new Set<ServerResponse>();
  let seq = 0;
  const state: { fault: TransferFault } = { fault: null };

  const server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on('data', (c: Buffer) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks).toString('utf8');
      const path = new URL(req.url ?? '/', 'http://x').pathname;
      requests.push({ method: req.method ?? '', path, body, headers: req.headers });
      res.setHeader('Access-Control-Allow-Origin', '*');
      res.setHeader('Access-Control-Allow-Headers', 'Content-Type');
      if (req.method === 'OPTIONS') return void res.writeHead(204).end();
      const fault = state.fault;
      if (fault === 'stall') {
        stalled.add(res);
        return;
      }
      if (fault === 'html')
        return void res.writeHead(200, { 'content-type': 'text/html' }).end('<!doctype html><title>Oops</title>');
      if (fault && 'status' in fault) return void res.writeHead(fault.status).end('nope');
      if (req.method === 'POST' && path === '/api/transfer') {
        if (fault && 'uploadReply' in fault)
          return void res.writeHead(200, { 'content-type': 'application/json' }).end(fault.uploadReply);
        let n = ++seq * 7919;
        let code = '';
        for (let i = 0; i < 6; i++, n = Math.floor(n / 30)) code += ALPHABET[n % 30];
        codes.set(code, body);
        return void res.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify({ code, expiresIn: 900 }));
      }
      const m = /^\/api\/transfer\/([A-Z0-9]{6})$/.exec(path);
      if (req.method === 'GET' && m) {
        const stored = codes.get(m[1]!);
        if (stored === undefined) return void res.writeHead(404).end();
        codes.delete(m[1]!);
        return void res.writeHead(200, { 'content-type': 'text/plain; charset=utf-8' }).end(stored);
      }
      res.writeHead(404).end();
    });
  });
  await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}`,
    get fault() {
      return state.fault;
    },
    set fault(f: TransferFault) {
      state.fault = f;
    },
    codes,
    requests,
    close: () =>
      new Promise((ok) => {
        for (const res of stalled) res.destroy();
        server.closeAllConnections();
        server.close(() => ok());
      }),
  };
}
