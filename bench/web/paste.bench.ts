// Pathological pastes at the longest length the café-code reader accepts
// (1,500,000 characters): long runs of the characters it trims, followed by
// one that stops the trim, through each path that sees pasted text, and a
// legacy paste nested as deep as its length allows. Each must answer in well
// under a second; a backtracking trim took minutes here.
import { bench, describe } from 'vitest';
import { decodeCafeCode, MAX_CODE_CHARS } from '../../web/src/game/persistence/cafeCode';

const run = (ch: string, tail: string): string => ch.repeat(MAX_CODE_CHARS - tail.length) + tail;
const NOW = Date.UTC(2026, 0, 1);

const pastes: Record<string, string> = {
  'quotes, then a letter': run('"', 'x'),
  'curly quotes around a letter': '\u201c' + run('\u201d', 'x\u201d').slice(1),
  'legacy code: "=" run, then a letter': 'SVSAVE1:' + run('=', 'x').slice(8),
  'legacy code: quotes, then a brace': run("'", '{'),
  'white space, then a code start': run(' ', 'SRVN2-'),
  // Nesting held JSON.parse for seconds before the reader refused it unparsed.
  'legacy code: a brace, then nested brackets': '{"a":' + '['.repeat(MAX_CODE_CHARS - 5),
};

describe(`pathological pastes of ${MAX_CODE_CHARS} characters`, () => {
  for (const [name, text] of Object.entries(pastes)) {
    bench(
      name,
      async () => {
        await decodeCafeCode(text, NOW);
      },
      { iterations: 5, time: 0 },
    );
  }
});
