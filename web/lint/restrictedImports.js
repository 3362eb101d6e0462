// ESLint's `no-restricted-imports`, with the same options and messages, that
// also reads the module a lazy `import('…')` loads, the one an
// `import('…').Type` type names, and the files an `import.meta.glob('…')`
// brings in. The built-in rule sees only import and export declarations, so
// the others would step around the layers unseen. An import whose module is
// worked out at run time cannot be checked, so it is refused: name the module
// as plain text. So is a glob whose wildcards stand for folders outside the
// importing file's own: it names the folders it reaches.
import { dirname, isAbsolute, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { builtinRules } from 'eslint/use-at-your-own-risk';

/** The client's root, which Vite reads a glob's leading `/` from. */
const ROOT = fileURLToPath(new URL('..', import.meta.url));

const base = builtinRules.get('no-restricted-imports');

const isPlainText = (source) => source.type === 'Literal' && typeof source.value === 'string';

const isImportMetaGlob = (callee) =>
  callee.type === 'MemberExpression' &&
  callee.object.type === 'MetaProperty' &&
  callee.object.meta.name === 'import' &&
  callee.object.property.name === 'meta' &&
  !callee.computed &&
  callee.property.name === 'glob';

const GLOB_MAGIC = /[*?[\]{}()!+@]/;

/**
 * A glob as the path it names from `fromDir` (`./…` or `../…`), and whether a
 * wildcard in it stands for a folder beside those that hold `fromDir`. Vite
 * reads a leading `/` from the project's root.
 */
function globFrom(pattern, fromDir) {
  const segments = pattern.split('/');
  const firstMagic = segments.findIndex((segment) => GLOB_MAGIC.test(segment));
  const fixed = firstMagic < 0 ? segments : segments.slice(0, firstMagic);
  const fixedPath = isAbsolute(pattern) ? resolve(ROOT, `.${fixed.join('/')}`) : resolve(fromDir, fixed.join('/'));
  const rest = firstMagic < 0 ? [] : segments.slice(firstMagic);
  const named = [relative(fromDir, fixedPath), ...rest].filter(Boolean).join('/');
  // A wildcard for a folder under one that holds the importing file could
  // stand for any of its neighbours; after a wildcard, `..` could climb anywhere.
  const wildFolders = firstMagic >= 0 && firstMagic < segments.length - 1;
  const above = fixedPath !== fromDir && !relative(fixedPath, fromDir).startsWith('..');
  return { path: named.startsWith('.') ? named : `./${named}`, reachesOut: (wildFolders && above) || rest.includes('..') };
}

export const restrictedImports = {
  meta: {
    ...base.meta,
    docs: { description: 'Barred modules stay barred however they are imported, lazily or by a glob included.' },
    messages: {
      ...base.meta.messages,
      computed: 'A lazy import names its module as plain text, so the import boundaries can read it.',
      computedGlob: 'A glob names its files as plain text, so the import boundaries can read it.',
      wildFolders:
        'A glob names the folders beside its own as plain text (no wildcard for one, no ".." after one), so the import boundaries can read it.',
    },
  },
  create(context) {
    const declared = base.create(context);
    // The built-in check reads only `source.value` (and the specifiers, which these have none of).
    const check = declared.ImportDeclaration;
    if (!check) return declared; // nothing is barred here
    const fromDir = dirname(context.filename);

    const checkGlob = (source) => {
      if (!isPlainText(source)) return context.report({ node: source, messageId: 'computedGlob' });
      // A negative pattern only leaves files out.
      if (source.value.startsWith('!')) return;
      const { path, reachesOut } = globFrom(source.value, fromDir);
      if (reachesOut) context.report({ node: source, messageId: 'wildFolders' });
      else check({ ...source, source: { ...source, value: path } });
    };

    return {
      ...declared,
      ImportExpression(node) {
        if (isPlainText(node.source)) check(node);
        else context.report({ node, messageId: 'computed' });
      },
      TSImportType(node) {
        if (node.source && isPlainText(node.source)) check(node);
      },
      CallExpression(node) {
        if (!isImportMetaGlob(node.callee)) return;
        const [first] = node.arguments;
        if (!first) return;
        const sources = first.type === 'ArrayExpression' ? first.elements : [first];
        for (const source of sources) if (source) checkGlob(source);
      },
    };
  },
};
