// Café codes of a long-played café (2,160 hourly entries, 500 ledger
// entries, 200 placed pieces): writing, and reading with the platform's
// decompressor and with our own inflater.
import { deflateRawSync } from 'node:zlib';
import { bench, describe } from 'vitest';
import { decodeCafeCode, encodeCafeCode } from '../../web/src/game/persistence/cafeCode';
import { inflateRaw } from '../../web/src/game/persistence/inflate';
import { largeSave, T0 } from '../../web/tests/game/persistence/support/saves';

const NOW = T0 + 100 * 86_400_000;
const save = largeSave();
const compact = await encodeCafeCode(save);
const full = await encodeCafeCode(save, { content: 'full' });
const fullJson = new TextEncoder().encode(JSON.stringify(save));
const fullDeflated = new Uint8Array(deflateRawSync(fullJson));

async function platformInflate(bytes: Uint8Array): Promise<number> {
  const stream = new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return (await new Response(stream).arrayBuffer()).byteLength;
}

describe(`encode the large save (compact ${compact.length} chars, full ${full.length} chars)`, () => {
  bench('compact code', async () => {
    await encodeCafeCode(save);
  });
  bench('full code', async () => {
    await encodeCafeCode(save, { content: 'full' });
  });
});

describe('decode the large save', () => {
  bench('compact code, platform decompressor', async () => {
    await decodeCafeCode(compact, NOW);
  });
  bench('compact code, our inflater', async () => {
    await decodeCafeCode(compact, NOW, { decompress: false });
  });
  bench('full code, platform decompressor', async () => {
    await decodeCafeCode(full, NOW);
  });
  bench('full code, our inflater', async () => {
    await decodeCafeCode(full, NOW, { decompress: false });
  });
});

describe(`inflate the full save JSON alone (${fullJson.length} bytes from ${fullDeflated.length})`, () => {
  bench('platform DecompressionStream', async () => {
    await platformInflate(fullDeflated);
  });
  bench('our inflater', () => {
    inflateRaw(fullDeflated);
  });
});
