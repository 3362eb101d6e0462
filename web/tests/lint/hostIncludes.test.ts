// The host's include check (scripts/check-host-includes, part of `make lint`)
// run on small source trees: an include that climbs with `..` or names an
// absolute path fails it, quoted or angled; the host's own includes pass.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';

const CHECK = fileURLToPath(new URL('../../../scripts/check-host-includes', import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), 'sorvane-includes-'));
afterAll(() => rmSync(scratch, { recursive: true, force: true }));

/** The check's exit status over a tree whose `window/fit.cc` holds `line`. */
function checkTree(line: string): number | null {
  const tree = mkdtempSync(join(scratch, 'tree-'));
  mkdirSync(join(tree, 'window'));
  writeFileSync(join(tree, 'window', 'fit.cc'), `#include "window/fit.h"\n${line}\n\nint fit() { return 0; }\n`);
  return spawnSync(CHECK, [tree], { encoding: 'utf8' }).status;
}

describe('the host include check', () => {
  it.each([
    ['a quoted climb', '#include "../base/app_state.h"'],
    ['a climb inside a path', '#include "window/../base/app_state.h"'],
    ['an angled climb', '#include <../base/app_state.h>'],
    ['an angled climb inside a path', '#include <base/../../app/main.h>'],
    ['an absolute quoted path', '#include "/home/me/sorvane/host/base/app_state.h"'],
    ['an absolute angled path', '#include </home/me/sorvane/host/base/app_state.h>'],
    ['a spaced directive', '  #  include   "/usr/include/stdio.h"'],
  ])('fails on %s', (_name, line) => {
    expect(checkTree(line)).toBe(1);
  });

  it.each([
    ['a lower layer by its folder', '#include "base/app_state.h"'],
    ['a system header', '#include <X11/Xlib.h>'],
    ['a climb in a comment', '// was "../base/app_state.h"'],
  ])('passes %s', (_name, line) => {
    expect(checkTree(line)).toBe(0);
  });

  it("passes the host's own sources", () => {
    expect(spawnSync(CHECK, [], { encoding: 'utf8' }).status).toBe(0);
  });
});
