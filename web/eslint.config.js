// Lint for the web client: typescript-eslint's recommended rules plus the
// import boundaries that keep the layers true. The game is pure TypeScript;
// the UI reaches storage and the page shell only through what the mount hands
// it; the stage knows nothing of the room, the panels or the shell.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import { saveThroughEngine } from './lint/saveThroughEngine.js';

const under = (dir) => [`**/${dir}`, `**/${dir}/**`];

const game = {
  patterns: [
    {
      group: [...under('stage'), ...under('room'), ...under('ui'), ...under('shell'), ...under('storage'), ...under('hosts')],
      message: 'game/ holds the pure rules and content: it imports no stage, room, UI, shell or storage module.',
    },
    { group: ['pixi.js', 'pixi.js/**', '@pixi/**'], message: 'game/ draws nothing: no renderer imports.' },
    {
      // Of the client core, only the pure parts: the emitter, the text port and its formatter, constants.
      regex: '(^|/)core(/(?!(events|appConstants|i18n/port|i18n/format)$).*)?$',
      message: 'game/ may use only the pure core modules (events, i18n/port, i18n/format, appConstants).',
    },
  ],
};

const ui = {
  patterns: [
    {
      group: [...under('storage'), ...under('shell'), ...under('hosts')],
      message: 'ui/ gets storage and the page shell through what the mount hands it; it imports neither.',
    },
  ],
};

const stage = {
  patterns: [
    {
      group: [...under('room'), ...under('ui'), ...under('shell'), ...under('storage'), ...under('hosts')],
      message: 'stage/ is the pixel stage and cat actors: it imports no room, UI, shell or storage module.',
    },
  ],
};

const stream = {
  patterns: [
    {
      group: [...under('storage'), ...under('shell'), ...under('hosts')],
      message: 'stream/ gets the stage, room and settings it drives from the mount; it imports no storage or shell module.',
    },
  ],
};

const domGlobals = [
  'document',
  'window',
  'localStorage',
  'sessionStorage',
  'indexedDB',
  'fetch',
  'navigator',
  'location',
  'XMLHttpRequest',
].map((name) => ({ name, message: 'game/ is pure: the page, storage and network belong to the layers above.' }));

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { ecmaVersion: 2023, sourceType: 'module' },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
      '@typescript-eslint/consistent-type-imports': ['error', { fixStyle: 'inline-type-imports' }],
      'no-undef': 'off',
      // Initialising before a try that may throw is deliberate across the client.
      'no-useless-assignment': 'off',
      // The room hands its cats a view whose getters read the live room.
      '@typescript-eslint/no-this-alias': ['error', { allowedNames: ['room'] }],
    },
  },
  // Tests cast fixtures loosely on purpose; declaration files declare globals.
  {
    files: ['tests/**/*.ts', 'e2e/**/*.ts'],
    rules: {
      '@typescript-eslint/no-explicit-any': 'off',
      '@typescript-eslint/consistent-type-imports': [
        'error',
        { fixStyle: 'inline-type-imports', disallowTypeAnnotations: false },
      ],
    },
  },
  { files: ['**/*.d.ts'], rules: { 'no-var': 'off' } },
  {
    files: ['src/game/**/*.ts'],
    rules: { 'no-restricted-imports': ['error', game], 'no-restricted-globals': ['error', ...domGlobals] },
  },
  { files: ['src/ui/**/*.ts'], rules: { 'no-restricted-imports': ['error', ui] } },
  { files: ['src/stage/**/*.ts'], rules: { 'no-restricted-imports': ['error', stage] } },
  { files: ['src/stream/**/*.ts'], rules: { 'no-restricted-imports': ['error', stream] } },
  // Only the rules write the save directly; the page and its tests drive the engine.
  {
    files: ['src/**/*.ts', 'e2e/**/*.ts'],
    ignores: ['src/game/**'],
    plugins: { sorvane: { rules: { 'save-through-engine': saveThroughEngine } } },
    rules: { 'sorvane/save-through-engine': 'error' },
  },
);
