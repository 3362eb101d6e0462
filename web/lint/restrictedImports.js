// ESLint's `no-restricted-imports`, with the same options and messages, that
// also reads the module a lazy `import('…')` loads and the one an
// `import('…').Type` type names. The built-in rule sees only import and export
// declarations, so a lazy import would step around the layers unseen. A lazy
// import whose module is worked out at run time cannot be checked, so it is
// refused: name the module as plain text.
import { builtinRules } from 'eslint/use-at-your-own-risk';

const base = builtinRules.get('no-restricted-imports');

const isPlainText = (source) => source.type === 'Literal' && typeof source.value === 'string';

export const restrictedImports = {
  meta: {
    ...base.meta,
    docs: { description: 'Barred modules stay barred however they are imported, lazily included.' },
    messages: {
      ...base.meta.messages,
      computed: 'A lazy import names its module as plain text, so the import boundaries can read it.',
    },
  },
  create(context) {
    const declared = base.create(context);
    // The built-in check reads only `source.value` (and the specifiers, which these have none of).
    const check = declared.ImportDeclaration;
    if (!check) return declared; // nothing is barred here
    return {
      ...declared,
      ImportExpression(node) {
        if (isPlainText(node.source)) check(node);
        else context.report({ node, messageId: 'computed' });
      },
      TSImportType(node) {
        if (node.source && isPlainText(node.source)) check(node);
      },
    };
  },
};
