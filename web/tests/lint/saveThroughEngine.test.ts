// The lint rule that keeps direct writes into the save inside the game rules,
// run through the project's own ESLint configuration.
import { describe, expect, it } from 'vitest';
import { projectLint } from './projectLint';

const eslint = projectLint();

async function reported(code: string, filePath = 'src/ui/example.ts'): Promise<number> {
  const [result] = await eslint.lintText(code, { filePath });
  return result!.messages.filter((m) => m.ruleId === 'sorvane/save-through-engine').length;
}

describe('writes into the save outside the rules', () => {
  it.each([
    ['an assignment', 'engine.save.beans = 1;'],
    ['a compound assignment', 'o.engine.save.regular ??= {};'],
    ['a whole save', 'engine.save = other;'],
    ['an increment', 'engine.save.beans++;'],
    ['a delete', 'delete engine.save.pendingReceipt;'],
    ['an array mutator', "o.engine.save.cafe.featured.push('mochi');"],
    ['a write behind a non-null assertion', "engine.save.cats['mochi']!.name = 'Mochi';"],
    ['Object.assign into it', 'Object.assign(engine.save.settings, { muted: true });'],
  ])('reports %s', async (_name, code) => {
    expect(await reported(`declare const engine: any, o: any, other: any;\n${code}`)).toBe(1);
  });

  it.each([
    ['a read', 'const n = engine.save.beans + 1;'],
    ['sorting a copy', 'const ids = [...engine.save.cafe.featured].sort();'],
    ['sorting what a read returned', 'const cats = Object.values(engine.save.cats).sort();'],
    ['an edit through the engine', 'engine.update((save: any) => {\n  save.beans = 1;\n});'],
  ])('allows %s', async (_name, code) => {
    expect(await reported(`declare const engine: any;\n${code}`)).toBe(0);
  });

  it.each([
    ['src/ui/example.ts', 1],
    ['src/app/wiring/example.ts', 1],
    ['e2e/ui/example.e2e.ts', 1],
    ['src/game/rules/example.ts', 0],
  ])('in %s reports %i', async (filePath, count) => {
    expect(await reported('declare const engine: any;\nengine.save.beans = 1;', filePath)).toBe(count);
  });
});
