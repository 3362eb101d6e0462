// The few web-platform classes the pure game code uses that every JavaScript
// runtime has (pages, workers, Node) but that TypeScript only declares in its
// DOM library. Only the game's type check includes this file, so a stray
// `document`, `window`, `fetch` or storage call still fails there.

interface TextDecoder {
  decode(input?: Uint8Array): string;
}
declare var TextDecoder: new (label?: string, options?: { fatal?: boolean; ignoreBOM?: boolean }) => TextDecoder;

interface TextEncoder {
  encode(input?: string): Uint8Array<ArrayBuffer>;
}
declare var TextEncoder: new () => TextEncoder;

interface URLSearchParams {
  get(name: string): string | null;
}
declare var URLSearchParams: new (init?: string) => URLSearchParams;

declare function structuredClone<T>(value: T): T;

interface ReadableStreamDefaultReader<R> {
  read(): Promise<{ done: true; value?: undefined } | { done: false; value: R }>;
  cancel(reason?: unknown): Promise<void>;
  releaseLock(): void;
}
interface WritableStreamDefaultWriter<W> {
  write(chunk: W): Promise<void>;
  close(): Promise<void>;
  abort(reason?: unknown): Promise<void>;
  releaseLock(): void;
}
interface ReadableStream<R> {
  getReader(): ReadableStreamDefaultReader<R>;
  cancel(reason?: unknown): Promise<void>;
}
interface WritableStream<W> {
  getWriter(): WritableStreamDefaultWriter<W>;
}

// Vite's build flags, which the bundler fills in and other runtimes leave out.
interface ImportMetaEnv {
  readonly DEV?: boolean;
}
interface ImportMeta {
  readonly env?: ImportMetaEnv;
}
