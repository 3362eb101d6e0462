// Outside the game rules the save changes only through the engine: one of its
// operations, or `engine.update(edit)`, which announces the edit as a change
// so the save is written and every view refreshes. The engine's `save` is a
// deep read-only type, so the type check rejects any write, through an alias
// too; this rule is the second guard, for code that casts. It reports a write
// into a member chain that runs through `.save` (`engine.save.beans = 1`,
// `o.engine.save.cafe.featured.push(id)`, `delete engine.save.regular`).

const MUTATORS = new Set(['push', 'pop', 'shift', 'unshift', 'splice', 'sort', 'reverse', 'fill', 'copyWithin']);
const WRAPPERS = new Set(['TSNonNullExpression', 'TSAsExpression', 'TSSatisfiesExpression', 'ChainExpression']);

/** Whether the member chain ending in `node` passes through a `.save` member. */
function throughSave(node) {
  for (let n = node; n;) {
    if (WRAPPERS.has(n.type)) n = n.expression;
    else if (n.type !== 'MemberExpression') return false;
    else if (!n.computed && n.property.type === 'Identifier' && n.property.name === 'save') return true;
    else n = n.object;
  }
  return false;
}

const isObjectAssign = (callee) =>
  callee.type === 'MemberExpression' &&
  callee.object.type === 'Identifier' &&
  callee.object.name === 'Object' &&
  callee.property.name === 'assign';

export const saveThroughEngine = {
  meta: {
    type: 'problem',
    docs: { description: 'The save changes through the engine, never by a direct write.' },
    messages: {
      write:
        'The save changes through the engine: one of its operations, or engine.update((save) => …), which announces and saves it.',
    },
    schema: [],
  },
  create(context) {
    const check = (node, target) => {
      if (target && throughSave(target)) context.report({ node, messageId: 'write' });
    };
    return {
      AssignmentExpression: (node) => check(node, node.left),
      UpdateExpression: (node) => check(node, node.argument),
      'UnaryExpression[operator="delete"]': (node) => check(node, node.argument),
      CallExpression(node) {
        const callee = node.callee;
        if (isObjectAssign(callee)) check(node, node.arguments[0]);
        else if (callee.type === 'MemberExpression' && !callee.computed && MUTATORS.has(callee.property.name))
          check(node, callee.object);
      },
    };
  },
};
