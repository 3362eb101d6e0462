// The room's keyboard: which action a key press asks for in edit mode, or none.
// Kept apart from the view so the rules are checked without a page.
import type { NudgeKey } from '../game/rules/placement/geometry';

export type KeyAction =
  | { kind: 'undo' | 'redo' | 'cancel' | 'deselect' | 'remove' }
  | { kind: 'turn'; dir: number }
  | { kind: 'nudge'; key: NudgeKey }
  | { kind: 'place'; shift: boolean }
  | { kind: 'cycle'; dir: number };

interface KeyEventLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  repeat: boolean;
  defaultPrevented: boolean;
  target: EventTarget | null;
}

/** What a key press does in the room, or null. */
export function editKeyAction(
  e: KeyEventLike,
  s: { editMode: boolean; ghost: boolean; selected: boolean; canvas?: unknown },
): KeyAction | null {
  if (!s.editMode && !s.ghost) return null;
  if (e.defaultPrevented) return null;
  const t = e.target as { tagName?: string; isContentEditable?: boolean } | null;
  const tag = t?.tagName?.toUpperCase();
  if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || t?.isContentEditable) return null;
  const atRoom = !t || t === s.canvas || !tag || tag === 'BODY' || tag === 'CANVAS';
  if ((e.ctrlKey || e.metaKey) && !e.altKey) {
    if (e.key === 'z' || e.key === 'Z') return { kind: e.shiftKey ? 'redo' : 'undo' };
    if (e.key === 'y' || e.key === 'Y') return { kind: 'redo' };
    return null;
  }
  if (e.altKey) return null;
  if (e.key === 'Escape') return s.ghost ? { kind: 'cancel' } : s.selected ? { kind: 'deselect' } : null;
  if (['r', 'R', 'f', 'F'].includes(e.key))
    return !e.repeat && (s.ghost || s.selected) ? { kind: 'turn', dir: e.shiftKey ? -1 : 1 } : null;
  if (e.key === 'Delete' || e.key === 'Backspace') return s.selected && !s.ghost ? { kind: 'remove' } : null;
  if (!atRoom) return null;
  if (e.key.startsWith('Arrow') && (s.ghost || s.selected)) return { kind: 'nudge', key: e.key as NudgeKey };
  if ((e.key === 'Enter' || e.key === ' ' || e.key === 'Spacebar') && s.ghost && !e.repeat)
    return { kind: 'place', shift: e.shiftKey };
  if (e.key === 'Tab' && !s.ghost) return { kind: 'cycle', dir: e.shiftKey ? -1 : 1 };
  return null;
}
