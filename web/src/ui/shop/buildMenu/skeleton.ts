// The build menu's elements: head with the bean pill and links, the shelf
// tabs, search and sort, the card grid and utility area, the footer's hint and
// buttons, and the floating bar beside a piece being placed. What the buttons
// do is the build menu's; this only builds and labels them.
import { translate } from '../../../core/i18n';
import { createDoneButton } from '../../modalStack';
import { make, makeButton, setClass } from '../../dom';
import { magnifierIcon, turnIcon } from '../icons';
import { isCardTab, SORTS, type BuildTab, type ShopPrefs } from '../rules';
import { watchOverflowCue } from '../overflowCue';

export const TAB_LABEL = (tab: BuildTab): string => translate(`buildMenu.tab.${tab}`);
const SORT_LABEL: Record<(typeof SORTS)[number], string> = {
  'price-asc': 'buildMenu.sort.priceAsc',
  'price-desc': 'buildMenu.sort.priceDesc',
  name: 'buildMenu.sort.name',
};

/** What the build menu's own buttons ask for. */
export interface BuildMenuActions {
  close(): void;
  style?: () => void;
  codex?: () => void;
  tab(tab: BuildTab): void;
  toggleFilter(): void;
  turn(): void;
  putAway(): void;
  toggleKeep(): void;
  undo(): void;
  place(): void;
  cancel(): void;
}

interface Parts {
  doc: Document;
  sheet: boolean;
  actions: BuildMenuActions;
}

/** Builds the build menu (as a bottom sheet or a desktop panel) and the ghost bar, which goes on the page's body. */
export function buildMenuSkeleton(
  doc: Document,
  { sheet, tabs, prefs }: { sheet: boolean; tabs: readonly BuildTab[]; prefs: ShopPrefs },
  actions: BuildMenuActions,
) {
  const parts: Parts = { doc, sheet, actions };
  const wrap = make(doc, 'div', 'sv-build-wrap');
  wrap.setAttribute('data-hit-solid', '');
  setClass(wrap, 'is-sheet', sheet);
  const panel = make(doc, 'div', 'sv-build');
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', translate('buildMenu.title'));
  wrap.appendChild(panel);
  // The rise-in plays once; a drag's end must not replay it.
  panel.addEventListener('animationend', (e) => {
    if (e.target === panel) wrap.classList.add('is-settled');
  });

  const handle = sheet ? makeButton(doc, 'sv-build__handle') : null;
  if (handle) {
    handle.appendChild(make(doc, 'span', 'sv-build__handleBar'));
    panel.appendChild(handle);
  }
  const headParts = buildHead(parts);
  panel.appendChild(headParts.head);
  const tabParts = buildTabs(parts, tabs);
  panel.appendChild(tabParts.barEl);
  const toolParts = buildTools(doc, prefs);
  // The sheet pops its tools under the tab row; the drawer keeps them in the tab bar, on a row of their
  // own below the tabs, or (tight) in the tabs' place while its filter button has them open.
  if (sheet) panel.appendChild(toolParts.tools);
  else tabParts.barEl.insertBefore(toolParts.tools, tabParts.filterBtn);

  const body = make(doc, 'div', 'sv-build__body');
  const grid = make(doc, 'div', 'sv-store');
  grid.setAttribute('role', 'list');
  const utility = make(doc, 'div', 'sv-build__utility');
  body.append(grid, utility);
  panel.appendChild(body);

  const footParts = buildFoot(parts);
  panel.appendChild(footParts.foot);
  const ghostParts = buildGhostBar(parts);
  doc.body.appendChild(ghostParts.ghostBar);
  return { wrap, panel, handle, body, grid, utility, ...headParts, ...tabParts, ...toolParts, ...footParts, ...ghostParts };
}

function buildHead({ doc, sheet, actions }: Parts) {
  const head = make(doc, 'div', 'sv-build__head');
  const title = make(doc, 'h2', 'sv-build__title', translate('buildMenu.title'));
  const beansPill = make(doc, 'span', 'sv-build__beans');
  const beansNum = make(doc, 'span', 'sv-build__beansNum');
  beansPill.appendChild(beansNum);
  head.append(title, beansPill, make(doc, 'span', 'sv-build__spacer'));
  const headLink = (key: string, titleKey: string, fn: () => void) => {
    const b = makeButton(doc, 'sv-build__link', translate(key));
    b.title = translate(titleKey);
    b.addEventListener('click', fn);
    head.appendChild(b);
    return b;
  };
  if (actions.style) headLink('buildMenu.style', 'buildMenu.styleTitle', actions.style);
  if (actions.codex) headLink('buildMenu.cats', 'buildMenu.catsTitle', actions.codex);
  const expand = sheet ? makeButton(doc, 'sv-build__expand') : null;
  if (expand) head.appendChild(expand);
  const done = createDoneButton(undefined, translate('buildMenu.close'));
  done.addEventListener('click', () => actions.close());
  head.appendChild(done);
  return { head, title, beansPill, beansNum, expand, done };
}

function buildTabs({ doc, actions }: Parts, tabs: readonly BuildTab[]) {
  const tabRowEl = make(doc, 'div', 'sv-build__tabs');
  watchOverflowCue(tabRowEl);
  tabRowEl.setAttribute('role', 'tablist');
  tabRowEl.setAttribute('aria-label', translate('buildMenu.shelvesAria'));
  const tabButtons = new Map<BuildTab, { btn: HTMLButtonElement; count: HTMLElement }>();
  for (const t of tabs) {
    const btn = makeButton(doc, 'sv-build__tab');
    btn.setAttribute('role', 'tab');
    btn.dataset.tab = t;
    btn.appendChild(make(doc, 'span', 'sv-build__tabLabel', TAB_LABEL(t)));
    const count = make(doc, 'span', 'sv-build__count');
    if (isCardTab(t)) btn.appendChild(count);
    btn.addEventListener('click', () => actions.tab(t));
    tabRowEl.appendChild(btn);
    tabButtons.set(t, { btn, count });
  }
  // The sheet, and a drawer too short for its search row, reach the search tools through this button.
  // It sits beside the scrolling tabs, not over them, so no tab hides under it.
  const filterBtn = makeButton(doc, 'sv-build__filter');
  filterBtn.appendChild(magnifierIcon(doc));
  filterBtn.title = translate('buildMenu.filter');
  filterBtn.setAttribute('aria-label', translate('buildMenu.filter'));
  filterBtn.setAttribute('aria-expanded', 'false');
  filterBtn.addEventListener('click', () => actions.toggleFilter());
  const barEl = make(doc, 'div', 'sv-build__tabbar');
  barEl.append(tabRowEl, filterBtn);
  return { tabRowEl, barEl, tabButtons, filterBtn };
}

function buildTools(doc: Document, prefs: ShopPrefs) {
  const tools = make(doc, 'div', 'sv-build__tools');
  const searchInput = make(doc, 'input', 'sv-build__search');
  searchInput.type = 'search';
  searchInput.placeholder = translate('buildMenu.searchPlaceholder');
  searchInput.setAttribute('aria-label', translate('buildMenu.searchAria'));
  const sortSelect = make(doc, 'select', 'sv-build__sort');
  sortSelect.setAttribute('aria-label', translate('buildMenu.sortAria'));
  for (const s of SORTS) {
    const opt = make(doc, 'option', undefined, translate(SORT_LABEL[s]));
    opt.value = s;
    sortSelect.appendChild(opt);
  }
  sortSelect.value = prefs.sort;
  const affordLabel = make(doc, 'label', 'sv-build__afford');
  affordLabel.title = translate('buildMenu.affordableTitle');
  const affordBox = make(doc, 'input');
  affordBox.type = 'checkbox';
  affordBox.checked = prefs.affordableOnly;
  affordLabel.append(affordBox, make(doc, 'span', undefined, translate('buildMenu.affordable')));
  tools.append(searchInput, sortSelect, affordLabel);
  return { tools, searchInput, sortSelect, affordBox };
}

function buildFoot({ doc, sheet, actions }: Parts) {
  const foot = make(doc, 'div', 'sv-build__foot');
  const hint = make(doc, 'p', 'sv-build__hint');
  hint.setAttribute('aria-live', 'polite');
  const footButtons = make(doc, 'div', 'sv-build__actions');
  const footBtn = (cls: string, label: string, titleKey: string | null, fn: () => void) => {
    const b = makeButton(doc, `sv-build__btn ${cls}`, label);
    if (titleKey) b.title = translate(titleKey);
    b.addEventListener('click', () => {
      if (b.getAttribute('aria-disabled') === 'true') return;
      fn();
    });
    footButtons.appendChild(b);
    return b;
  };
  const turnBtn = footBtn('sv-build__turn', '', 'buildMenu.turnTitle', () => actions.turn());
  turnBtn.setAttribute('aria-keyshortcuts', 'R Shift+R');
  const putAwayBtn = footBtn('sv-build__putaway', translate('buildMenu.putAway'), 'buildMenu.putAwayTitle', () =>
    actions.putAway(),
  );
  const keepBtn = footBtn('sv-build__keep', '', 'buildMenu.keepPlacingTitle', () => actions.toggleKeep());
  keepBtn.append(make(doc, 'span', 'sv-build__box'), make(doc, 'span', undefined, translate('buildMenu.keepPlacing')));
  const undoBtn = footBtn('sv-build__undo', translate('buildMenu.undo'), 'buildMenu.undoTitle', () => actions.undo());
  undoBtn.setAttribute('aria-keyshortcuts', 'Control+Z');
  const placeBtn = sheet ? footBtn('sv-build__place', '✓', 'buildMenu.place', () => actions.place()) : null;
  placeBtn?.setAttribute('aria-label', translate('buildMenu.placeAria'));
  const cancelBtn = sheet ? footBtn('sv-build__cancel', translate('buildMenu.cancel'), null, () => actions.cancel()) : null;
  foot.append(hint, footButtons);
  return { foot, hint, turnBtn, putAwayBtn, keepBtn, undoBtn, placeBtn, cancelBtn };
}

/** The turn and place buttons that float beside a piece being placed. */
function buildGhostBar({ doc, actions }: Parts) {
  const ghostBar = make(doc, 'div', 'sv-build-ghostbar');
  ghostBar.dataset.hitSolid = '';
  ghostBar.setAttribute('role', 'toolbar');
  const ghostTurn = makeButton(doc, 'sv-build__btn');
  ghostTurn.appendChild(turnIcon(doc));
  ghostTurn.setAttribute('aria-label', translate('buildMenu.turnAria'));
  ghostTurn.addEventListener('click', () => actions.turn());
  const ghostPlace = makeButton(doc, 'sv-build__btn sv-build__place', '✓');
  ghostPlace.setAttribute('aria-label', translate('buildMenu.placeAria'));
  ghostPlace.addEventListener('click', () => {
    if (ghostPlace.getAttribute('aria-disabled') !== 'true') actions.place();
  });
  ghostBar.append(ghostTurn, ghostPlace);
  ghostBar.hidden = true;
  return { ghostBar, ghostPlace };
}
