// The import boundaries between the folders of src/, run through the
// project's own ESLint configuration: each folder imports only from the
// layers below it.
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';
import { describe, expect, it } from 'vitest';

const eslint = new ESLint({ cwd: fileURLToPath(new URL('../..', import.meta.url)) });

/** The boundary messages for one import line in a file at `filePath`. */
async function barred(filePath: string, from: string): Promise<string[]> {
  const [result] = await eslint.lintText(`import { x } from '${from}';\nexport const y = x;\n`, { filePath });
  return result!.messages.filter((m) => m.ruleId === 'no-restricted-imports').map((m) => m.message);
}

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

  it('names the layer and what it may import', async () => {
    const [message] = await barred('src/room/room.ts', '../app/mount');
    expect(message).toContain('room/ is the café on the stage: it imports only from core, game, audio, stage.');
  });
});
