// Lint for the web client: typescript-eslint's recommended rules plus the
// import boundaries that keep the layers true. Every folder of src/ is a
// layer and imports only from the layers below it (`layers`), lazily too
// (`import('…')`, through lint/restrictedImports.js). The game and
// the chat's pure parts are plain TypeScript; the UI reaches the save and
// app/ only through what the mount hands it; page storage has one way in,
// core/pageStorage.ts (and core/pageDatabase.ts for IndexedDB).
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import { restrictedImports } from './lint/restrictedImports.js';
import { saveThroughEngine } from './lint/saveThroughEngine.js';

const under = (dir) => [`**/${dir}`, `**/${dir}/**`];

// The folders of src/, bottom-up, each with the folders it may import from.
// storage/ sits beside the stage: only app/ opens the save's storage and
// hands it on.
const layers = {
  core: [],
  game: ['core'],
  audio: ['core', 'game'],
  stage: ['core', 'game', 'audio'],
  room: ['core', 'game', 'audio', 'stage'],
  stream: ['core', 'game', 'audio', 'stage', 'room'],
  storage: ['core', 'game'],
  ui: ['core', 'game', 'audio', 'stage', 'room', 'stream'],
  app: ['core', 'game', 'audio', 'stage', 'room', 'stream', 'storage', 'ui'],
  pages: ['core', 'game', 'audio', 'stage', 'room', 'stream', 'ui', 'app'],
};

const layerJobs = {
  core: 'core/ is the ground everything stands on (events, texts, page storage, activity)',
  game: 'game/ holds the pure rules and content',
  audio: 'audio/ makes the music and sounds',
  stage: 'stage/ is the pixel stage and cat actors',
  room: 'room/ is the café on the stage',
  stream: 'stream/ brings the chat and its guests onto the stage; it gets the settings it drives from the mount',
  storage: 'storage/ keeps the save; app/ hands it to the layers above',
  ui: 'ui/ is the panels and dialogs; it gets the save, its storage and app/ through what the mount hands it',
  app: 'app/ mounts and wires the game',
  pages: 'pages/ are the page entries; the save comes through app/',
};

/** The import pattern that keeps `folder` to the layers below it. */
function layerPattern(folder) {
  const allowed = layers[folder];
  const barred = Object.keys(layers).filter((other) => other !== folder && !allowed.includes(other));
  const from = allowed.length > 0 ? `only from ${allowed.join(', ')}` : 'from no other folder of src/';
  return { group: barred.flatMap(under), message: `${layerJobs[folder]}: it imports ${from}.` };
}

// Of the client core, only the pure parts: the emitter, the text port and its formatter, constants.
const pureCore = { regex: '(^|/)core(/(?!(events|appConstants|i18n/port|i18n/format)$).*)?$' };
const pureCoreNote = 'only the pure core modules (events, i18n/port, i18n/format, appConstants)';
const noRenderer = (who) => ({
  group: ['pixi.js', 'pixi.js/**', '@pixi/**'],
  message: `${who} draws nothing: no renderer imports.`,
});

const game = {
  patterns: [layerPattern('game'), noRenderer('game/'), { ...pureCore, message: `game/ may use ${pureCoreNote}.` }],
};

// The chat's pure parts (the IRC dialect, the guest book, the viewers' commands,
// name rules) run under the DOM-free type check beside the game's rules.
const pureChatFiles = ['src/stream/irc.ts', 'src/stream/guestBook.ts', 'src/stream/commands.ts', 'src/stream/names.ts'];
const pureChat = {
  patterns: [
    {
      group: [...under('room'), ...under('ui'), ...under('app'), ...under('storage'), ...under('pages'), ...under('audio')],
      message: 'The pure chat parts import no room, UI, app, storage or sound module.',
    },
    noRenderer('The pure chat parts'),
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
  { ignores: ['dist/**', 'dist-web/**', 'node_modules/**'] },
  // No comment turns a rule off or changes it: the layer and save rules are
  // guards, and a guard that a comment can open is none. A comment that tries
  // is reported (and fails the lint, which allows no warnings); a rule that
  // must bend for a file says so below, with its reason.
  { linterOptions: { noInlineConfig: true } },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: { ecmaVersion: 2023, sourceType: 'module' },
    plugins: { sorvane: { rules: { 'restricted-imports': restrictedImports, 'save-through-engine': saveThroughEngine } } },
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
  // Promises nobody waits for, or handed where nothing waits: a failure in
  // one would go unseen. These read the types, through the one program that
  // holds every checked file.
  {
    files: ['**/*.ts'],
    ignores: ['types/**'],
    languageOptions: { parserOptions: { project: ['./tsconfig.node.json'], tsconfigRootDir: import.meta.dirname } },
    rules: {
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-misused-promises': 'error',
      '@typescript-eslint/await-thenable': 'error',
    },
  },
  // These patterns exist to find control characters: to refuse them in a
  // link, to strip them from a player's cat name.
  { files: ['src/app/external.ts', 'src/game/content/coats.ts'], rules: { 'no-control-regex': 'off' } },
  // Vitest hands a hook its fixtures first, read from a destructured parameter:
  // a hook that needs the second argument names none with {}.
  { files: ['e2e/support/*.ts'], rules: { 'no-empty-pattern': ['error', { allowObjectPatternsAsParameters: true }] } },
  // Before the game's block, whose own list (storage included) replaces this one there.
  { files: ['src/**/*.ts'], ignores: pageStorageDoors, rules: pageStorageRules },
  {
    files: ['src/game/**/*.ts'],
    rules: { 'sorvane/restricted-imports': ['error', game], 'no-restricted-globals': ['error', ...pageGlobals('game/ is')] },
  },
  ...Object.keys(layers)
    .filter((folder) => folder !== 'game')
    .map((folder) => ({
      files: [`src/${folder}/**/*.ts`],
      rules: { 'sorvane/restricted-imports': ['error', { patterns: [layerPattern(folder)] }] },
    })),
  {
    files: pureChatFiles,
    rules: {
      'sorvane/restricted-imports': ['error', pureChat],
      'no-restricted-globals': ['error', ...pageGlobals('The chat parts here are')],
    },
  },
  // Only the rules write the save directly; the page and its tests drive the engine.
  {
    files: ['src/**/*.ts', 'e2e/**/*.ts'],
    ignores: ['src/game/**'],
    rules: { 'sorvane/save-through-engine': 'error' },
  },
);
