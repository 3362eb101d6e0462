// Whether the scene graph holds changes the renderer has not drawn yet. The
// 2D library queues every moved, re-textured, shown, hidden, added or removed
// object on its render group and clears the queues when it renders, so empty
// queues mean the last picture on the canvas is still the right one.
import type { Container, RenderGroup } from 'pixi.js';

function groupPending(group: RenderGroup): boolean {
  if (group.structureDidChange || group.childrenRenderablesToUpdate.index > 0) return true;
  for (const depth in group.childrenToUpdate) if (group.childrenToUpdate[depth]!.index > 0) return true;
  // Objects with per-render callbacks change themselves while drawing.
  if ((group as unknown as { _onRenderContainers?: unknown[] })._onRenderContainers?.length) return true;
  return group.renderGroupChildren.some(groupPending);
}

/** True when something under root changed since its last render (or when the library cannot tell). */
export function scenePending(root: Container): boolean {
  const group = root.renderGroup;
  return !group || groupPending(group);
}
