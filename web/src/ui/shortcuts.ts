// The single-key shortcuts: which key opens which panel, and the listener that
// keeps them off while the player types or a surface on top wants the keys.
import { translate } from '../core/i18n';
import { topModal, type ModalEntry } from './modalStack';

export type ShortcutAction = 'shop' | 'cats' | 'wardrobe' | 'history' | 'more' | 'help';

function shortcut(key: string, action: ShortcutAction) {
  return {
    key,
    action,
    get label() {
      return translate(`shortcuts.${action}`);
    },
  };
}

export const shortcutKeys: readonly { key: string; action: ShortcutAction; readonly label: string }[] = [
  shortcut('S', 'shop'),
  shortcut('C', 'cats'),
  shortcut('W', 'wardrobe'),
  shortcut('H', 'history'),
  shortcut('M', 'more'),
  shortcut('?', 'help'),
];

const NON_TEXT_INPUTS = new Set(['button', 'checkbox', 'radio', 'range', 'submit', 'reset', 'color', 'file', 'image']);

function editable(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).tagName !== 'string') return false;
  const el = target as HTMLElement;
  const tag = el.tagName.toLowerCase();
  if (tag === 'textarea' || tag === 'select') return true;
  if (tag === 'input') return !NON_TEXT_INPUTS.has((el.getAttribute('type') ?? 'text').toLowerCase());
  return (
    el.isContentEditable === true ||
    el.getAttribute?.('contenteditable') === 'true' ||
    el.getAttribute?.('contenteditable') === ''
  );
}

export function shortcutAction(e: KeyboardEvent): ShortcutAction | null {
  if (e.defaultPrevented || e.isComposing || e.repeat || e.ctrlKey || e.altKey || e.metaKey) return null;
  if (editable(e.target)) return null;
  if (e.shiftKey && e.code === 'Slash' && (e.key === '' || e.key === '/' || e.key === '?')) return 'help';
  const key = e.key.length === 1 ? e.key.toUpperCase() : e.key;
  return shortcutKeys.find((s) => s.key === key)?.action ?? null;
}

export function installShortcuts(
  onAction: (action: ShortcutAction) => void,
  isBlocked: () => boolean,
  doc: Document = document,
  top: () => ModalEntry | null = topModal,
  /** Whether a surface on top of the stack keeps the shortcuts off (its text and keys are its own). */
  blocksShortcuts: (id: string) => boolean = () => false,
): () => void {
  const onKey = (e: KeyboardEvent): void => {
    const action = shortcutAction(e);
    if (!action || isBlocked()) return;
    const t = top();
    if (t && blocksShortcuts(t.id)) return;
    e.preventDefault();
    onAction(action);
  };
  doc.addEventListener('keydown', onKey);
  return () => doc.removeEventListener('keydown', onKey);
}
