// Hostile chat lines through the line parser: runs of CR inside a message,
// at the longest line the service sends and far past it. A backtracking trim
// of trailing CRs took 1.25 s on 20,000 CRs and 4.8 s on 60,000 in the strip;
// each must now answer in well under a millisecond.
import { bench, describe } from 'vitest';
import { MAX_IRC_LINE, parseIrcLine, splitLines } from '../../web/src/stream/irc';

const head = ':a!a@a.tmi.twitch.tv PRIVMSG #cozy :x';
const crs = (n: number) => head + '\r'.repeat(n) + 'y';

const lines: Record<string, string> = {
  'CR run filling the longest line': crs(MAX_IRC_LINE - head.length - 1),
  '20,000 CRs': crs(20_000),
  '60,000 CRs': crs(60_000),
  'trailing CR run at the limit': head + '\r'.repeat(MAX_IRC_LINE - head.length),
};

describe('chat lines with CR runs', () => {
  for (const [name, line] of Object.entries(lines)) {
    bench(name, () => {
      parseIrcLine(line);
    });
  }
  bench('a 1 MB chunk of 1,000 lines split and parsed', () => {
    for (const line of splitLines(`${crs(1000)}\r\n`.repeat(1000))) parseIrcLine(line);
  });
});
