// The project's own ESLint configuration for linting made-up files: no
// TypeScript program holds them, so the rules that read types are left out
// (the boundary and save rules read the syntax alone).
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';

export function projectLint(): ESLint {
  return new ESLint({
    cwd: fileURLToPath(new URL('../..', import.meta.url)),
    overrideConfig: {
      languageOptions: { parserOptions: { project: null } },
      rules: {
        '@typescript-eslint/no-floating-promises': 'off',
        '@typescript-eslint/no-misused-promises': 'off',
        '@typescript-eslint/await-thenable': 'off',
      },
    },
  });
}
