// The import boundaries between the folders of src/, run through the
// project's own ESLint configuration: each folder imports only from the
// layers below it, however it imports (a declaration, a lazy `import()`, or
// a type named through `import()`).
import { readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { projectLint } from './projectLint';

const folders = readdirSync(fileURLToPath(new URL('../../src', import.meta.url)), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const eslint = projectLint();

const RULE = 'sorvane/restricted-imports';

/** How a module can import another: each form is one line of text. */
const forms = {
  declared: (from: string) => `import { x } from '${from}'; export const y = x;`,
  lazy: (from: string) => `export const load = () => import('${from}');`,
  typed: (from: string) => `export type T = import('${from}').X;`,
};
type Form = keyof typeof forms;

async function boundaryMessages(filePath: string, text: string) {
  const [result] = await eslint.lintText(text, { filePath });
  return result!.messages.filter((m) => m.ruleId === RULE);
}

/** The boundary messages for one import of `from` in a file at `filePath`. */
async function barred(filePath: string, from: string, form: Form = 'declared'): Promise<string[]> {
  return (await boundaryMessages(filePath, `${forms[form](from)}\n`)).map((m) => m.message);
}

const formNames = Object.keys(forms) as Form[];
/** Each row as `[name, form, filePath, from]`, once for each import form. */
const inEveryForm = (rows: [string, string, string][]) =>
  rows.flatMap(([name, filePath, from]) => formNames.map((form) => [name, form, filePath, from] as const));

describe('layer boundaries', () => {
  it.each([
    ['core into storage', 'src/core/i18n/locale.ts', '../../storage/backends'],
    ['core into game', 'src/core/events.ts', '../game/rules'],
    ['ui into storage', 'src/ui/peekBar.ts', '../storage/scheduler'],
    ['ui into app', 'src/ui/hud.ts', '../app/mount'],
    ['room into app', 'src/room/room.ts', '../app/mount'],
    ['room into ui', 'src/room/room.ts', '../ui/hud'],
    ['storage into ui', 'src/storage/backends.ts', '../ui/dialogs/storageNotice'],
    ['storage into stage', 'src/storage/backends.ts', '../stage/stage'],
    ['audio into ui', 'src/audio/player.ts', '../ui/musicButton'],
    ['stage into room', 'src/stage/stage.ts', '../room/room'],
    ['stream into ui', 'src/stream/scene.ts', '../ui/streamSettings'],
    ['game into stage', 'src/game/rules/engine.ts', '../../stage/stage'],
    ['app into pages', 'src/app/mount.ts', '../pages/boot'],
    ['pages into storage', 'src/pages/pocket.ts', '../storage/openBackend'],
  ])('bars %s', async (_name, filePath, from) => {
    expect(await barred(filePath, from)).toHaveLength(1);
  });

  it.each(
    inEveryForm([
      ['room into app', 'src/room/room.ts', '../app/mount'],
      ['core into storage', 'src/core/i18n/locale.ts', '../../storage/backends'],
      ['game onto the renderer', 'src/game/rules/engine.ts', 'pixi.js'],
      ['a pure chat part into the chat socket', 'src/stream/irc.ts', './chatClient'],
    ]),
  )('bars %s, imported %s', async (_name, form, filePath, from) => {
    expect(await barred(filePath, from, form)).toHaveLength(1);
  });

  // Every folder against every other: a lazy import or an imported type is
  // barred exactly where the declaration is.
  it.each(folders)('judges every import form from %s/ alike', async (folder) => {
    const others = folders.filter((other) => other !== folder);
    const text = others.flatMap((other) => formNames.map((form) => forms[form](`../${other}/x`))).join('\n');
    const messages = await boundaryMessages(`src/${folder}/x.ts`, text);
    const barredLines = new Set(messages.map((m) => m.line));
    for (const [i, other] of others.entries()) {
      const byForm = formNames.map((_form, f) => barredLines.has(i * formNames.length + f + 1));
      expect(new Set(byForm).size, `${folder}/ importing ${other}/: ${byForm.join(', ')}`).toBe(1);
    }
  });

  it('refuses a lazy import whose module is worked out at run time', async () => {
    const messages = await boundaryMessages('src/ui/hud.ts', 'export const load = (name: string) => import(name);\n');
    expect(messages.map((m) => m.message)).toEqual([
      'A lazy import names its module as plain text, so the import boundaries can read it.',
    ]);
  });

  it.each([
    ['a folder by its name', 'src/ui/hud.ts', "'../app/*.ts'"],
    ['a folder by its name, deeper', 'src/ui/dialogs/x.ts', "'../../app/wiring/**/*.ts'"],
    ['from the root', 'src/ui/hud.ts', "'/src/app/**/*.ts'"],
    ['one of a list', 'src/ui/hud.ts', "['../core/*.ts', '../app/mount.ts']"],
    ['with options', 'src/room/room.ts', "'../ui/*.ts', { eager: true }"],
  ])('bars a glob naming %s', async (_name, filePath, args) => {
    expect(await boundaryMessages(filePath, `export const m = import.meta.glob(${args});\n`)).toHaveLength(1);
  });

  it.each([
    ['a folder left open', 'src/ui/hud.ts', "'../*/mount.ts'"],
    ['every folder', 'src/ui/hud.ts', "'../**/*.ts'"],
    ['a folder left open from the root', 'src/ui/hud.ts', "'/src/*/mount.ts'"],
    ['a climb after a wildcard', 'src/ui/hud.ts', "'./*/../../app/mount.ts'"],
    ['a module worked out at run time', 'src/ui/hud.ts', 'name'],
  ])('refuses a glob with %s', async (_name, filePath, args) => {
    const text = `declare const name: string;\nexport const m = import.meta.glob(${args});\n`;
    expect(await boundaryMessages(filePath, text)).toHaveLength(1);
  });

  it.each([
    ['ui on the ground', 'src/ui/hud.ts', "'../core/i18n/tables/*.ts'"],
    ['within its own folder', 'src/ui/hud.ts', "'./**/*.ts'"],
    ['leaving a barred folder out', 'src/ui/hud.ts', "['../core/*.ts', '!../app/*.ts']"],
    ['pages on app', 'src/pages/index.ts', "'../app/*.ts'"],
  ])('lets a glob of %s through', async (_name, filePath, args) => {
    expect(await boundaryMessages(filePath, `export const m = import.meta.glob(${args});\n`)).toEqual([]);
  });

  // A comment cannot open a guard: the barred import is still reported, and
  // the comment is too.
  it.each([
    ['the next line', '// eslint-disable-next-line sorvane/restricted-imports\n'],
    ['the file', '/* eslint-disable sorvane/restricted-imports */\n'],
    ['every rule', '/* eslint-disable */\n'],
    ['turning it off', '/* eslint sorvane/restricted-imports: off */\n'],
  ])('keeps the boundary when a comment disables %s', async (_name, comment) => {
    const [result] = await eslint.lintText(`${comment}import { x } from '../app/mount';\nexport const y = x;\n`, {
      filePath: 'src/ui/hud.ts',
    });
    const messages = result!.messages;
    expect(messages.filter((m) => m.ruleId === RULE)).toHaveLength(1);
    expect(messages.filter((m) => m.line === 1 && m.message.includes('has no effect'))).toHaveLength(1);
  });

  it.each([
    ['core within itself', 'src/core/i18n/locale.ts', '../pageStorage'],
    ['ui on the ground', 'src/ui/peekBar.ts', '../core/pageStorage'],
    ['ui on the room', 'src/ui/shop/stylePanel.ts', '../../room/styleSwatch'],
    ['storage on the game', 'src/storage/backends.ts', '../game/save'],
    ['app on storage', 'src/app/mount.ts', '../storage/openBackend'],
    ['pages on app', 'src/pages/pocket.ts', '../app/mount'],
  ])('lets %s through', async (_name, filePath, from) => {
    expect(await barred(filePath, from)).toEqual([]);
  });

  // The client's own lazy imports: the page entries and the text tables.
  it.each(
    inEveryForm([
      ['pages on their own entries', 'src/pages/index.ts', './pocket'],
      ['pages on app', 'src/pages/index.ts', '../app/mount'],
      ['core on its text tables', 'src/core/i18n/locale.ts', './tables/ja'],
    ]),
  )('lets %s through, imported %s', async (_name, form, filePath, from) => {
    expect(await barred(filePath, from, form)).toEqual([]);
  });

  it('names the layer and what it may import', async () => {
    const [message] = await barred('src/room/room.ts', '../app/mount');
    expect(message).toContain('room/ is the café on the stage: it imports only from core, game, audio, stage.');
  });
});
