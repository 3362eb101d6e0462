// Lint for the web client: typescript-eslint's recommended rules plus the
// import boundaries that keep the layers true. The game and the chat's pure
// parts are plain TypeScript; the UI reaches the save and the page shell only
// through what the mount hands it; the stage knows nothing of the room, the
// panels or the shell; page storage has one way in, core/pageStorage.ts.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import { saveThroughEngine } from './lint/saveThroughEngine.js';

const under = (dir) => [`**/${dir}`, `**/${dir}/**`];

// Of the client core, only the pure parts: the emitter, the text port and its formatter, constants.
const pureCore = { regex: '(^|/)core(/(?!(events|appConstants|i18n/port|i18n/format)$).*)?$' };
const pureCoreNote = 'only the pure core modules (events, i18n/port, i18n/format, appConstants)';

const game = {
  patterns: [
    {
      group: [...under('stage'), ...under('room'), ...under('ui'), ...under('app'), ...under('storage'), ...under('pages')],
      message: 'game/ holds the pure rules and content: it imports no stage, room, UI, shell or storage module.',
    },
    { group: ['pixi.js', 'pixi.js/**', '@pixi/**'], message: 'game/ draws nothing: no renderer imports.' },
    { ...pureCore, message: `game/ may use ${pureCoreNote}.` },
  ],
};

// The save's storage; the page's own key store is core/pageStorage.ts.
const saveStorage = { regex: '(^|/)storage(/.*)?$' };

const ui = {
  patterns: [
    {
      group: [...under('app'), ...under('pages')],
      message: 'ui/ gets the page shell through what the mount hands it; it does not import it.',
    },
    {
      ...saveStorage,
      message: 'ui/ gets the save and its storage through what the mount hands it (page keys: core/pageStorage).',
    },
  ],
};

const stage = {
  patterns: [
    {
      group: [...under('room'), ...under('ui'), ...under('app'), ...under('storage'), ...under('pages')],
      message: 'stage/ is the pixel stage and cat actors: it imports no room, UI, shell or storage module.',
    },
  ],
};

const stream = {
  patterns: [
    {
      group: [...under('app'), ...under('pages')],
      message: 'stream/ gets the stage, room and settings it drives from the mount; it imports no shell module.',
    },
    { ...saveStorage, message: 'stream/ keeps its choices through core/pageStorage; it imports no storage module.' },
  ],
};

// The chat's pure parts (the IRC dialect, the guest book, the viewers' commands,
// name rules) run under the DOM-free type check beside the game's rules.
const pureChatFiles = ['src/stream/irc.ts', 'src/stream/guestBook.ts', 'src/stream/commands.ts', 'src/stream/names.ts'];
const pureChat = {
  patterns: [
    {
      group: [...under('room'), ...under('ui'), ...under('app'), ...under('storage'), ...under('pages'), ...under('audio')],
      message: 'The pure chat parts import no room, UI, shell, storage or sound module.',
    },
    { group: ['pixi.js', 'pixi.js/**', '@pixi/**'], message: 'The pure chat parts draw nothing: no renderer imports.' },
    { regex: '(^|/)stage/(?!pixelFont$)', message: 'Of the stage, the pure chat parts use only the pixel font’s letters.' },
    {
      regex: '^\\./(chatClient|session|scene|namePlate|prefs)$',
      message: 'The pure chat parts import no socket, session, scene or stored-choice module.',
    },
    { ...pureCore, message: `The pure chat parts may use ${pureCoreNote}.` },
  ],
};

/** The page's globals, which pure code (checked without the DOM library) never touches. */
const pageGlobals = (who) =>
  ['document', 'window', 'localStorage', 'sessionStorage', 'indexedDB', 'fetch', 'navigator', 'location', 'XMLHttpRequest'].map(
    (name) => ({ name, message: `${who} pure: the page, storage and network belong to the layers above.` }),
  );

// The page's storage has one way in, core/pageStorage.ts with every key in its
// list, and core/pageDatabase.ts with every IndexedDB database in its list.
const pageStorageDoors = ['src/core/pageStorage.ts', 'src/core/pageDatabase.ts'];
const pageStorageMessage =
  'Page storage goes through core/pageStorage.ts (its keys are in PAGE_KEYS); IndexedDB through core/pageDatabase.ts (PAGE_DATABASES).';
const pageStorageNames = ['localStorage', 'sessionStorage', 'indexedDB'];
const pageStorageRules = {
  'no-restricted-globals': ['error', ...pageStorageNames.map((name) => ({ name, message: pageStorageMessage }))],
  'no-restricted-properties': ['error', ...pageStorageNames.map((property) => ({ property, message: pageStorageMessage }))],
};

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
  // Before the game's block, whose own list (storage included) replaces this one there.
  { files: ['src/**/*.ts'], ignores: pageStorageDoors, rules: pageStorageRules },
  {
    files: ['src/game/**/*.ts'],
    rules: { 'no-restricted-imports': ['error', game], 'no-restricted-globals': ['error', ...pageGlobals('game/ is')] },
  },
  { files: ['src/ui/**/*.ts'], rules: { 'no-restricted-imports': ['error', ui] } },
  { files: ['src/stage/**/*.ts'], rules: { 'no-restricted-imports': ['error', stage] } },
  { files: ['src/stream/**/*.ts'], rules: { 'no-restricted-imports': ['error', stream] } },
  {
    files: pureChatFiles,
    rules: {
      'no-restricted-imports': ['error', pureChat],
      'no-restricted-globals': ['error', ...pageGlobals('The chat parts here are')],
    },
  },
  // Only the rules write the save directly; the page and its tests drive the engine.
  {
    files: ['src/**/*.ts', 'e2e/**/*.ts'],
    ignores: ['src/game/**'],
    plugins: { sorvane: { rules: { 'save-through-engine': saveThroughEngine } } },
    rules: { 'sorvane/save-through-engine': 'error' },
  },
);
