// The drawer's utility tabs: the wardrobe, and "More" with the move card, the
// bean history link, the café's growth and the settings panel.
import { translate } from '../../core/i18n';
import { focusQuietly, makeButton } from '../dom';
import type { BuildMenuOptions, SettingsPanelHandle } from './buildMenu';
import { buildGrowthSection } from './growth';
import type { BuildTab } from './rules';
import { createWardrobe, type WardrobeHandle } from './wardrobe';

type UtilityAreaOptions = Pick<BuildMenuOptions, 'engine' | 'wardrobe' | 'settings' | 'sizes' | 'growth' | 'onHistory'> & {
  doc: Document;
  utility: HTMLElement;
};

/** Shows the utility tab's content in `utility`; the wardrobe and settings panel are made once and kept while shown. */
export function createUtilityArea(o: UtilityAreaOptions): { render(tab: BuildTab): void; destroy(): void } {
  const { doc, utility, engine } = o;
  let wardrobe: WardrobeHandle | null = null;
  let settingsPanel: SettingsPanelHandle | null = null;

  function renderMore(): void {
    if (o.settings?.createPanel && !settingsPanel) settingsPanel = o.settings.createPanel();
    const parts: HTMLElement[] = [];
    if (settingsPanel?.moveCard) parts.push(settingsPanel.moveCard);
    if (o.onHistory) {
      const b = makeButton(doc, 'sv-build__btn sv-build__history', translate('buildMenu.history'));
      b.title = translate('buildMenu.historyTitle');
      b.addEventListener('click', () => o.onHistory?.());
      parts.push(b);
    }
    const growth = o.growth ? o.growth() : engine.nextGrowth;
    parts.push(
      buildGrowthSection(
        doc,
        engine.save.cafe.size,
        growth,
        o.sizes?.map((s) => s.size),
      ),
    );
    if (settingsPanel) {
      settingsPanel.refresh();
      parts.push(settingsPanel.el);
    }
    const hadFocus = utility.contains(doc.activeElement) ? doc.activeElement : null;
    utility.replaceChildren(...parts);
    if (hadFocus && utility.contains(hadFocus)) focusQuietly(hadFocus as HTMLElement);
  }

  return {
    render(t) {
      if (t !== 'wardrobe' && wardrobe) {
        wardrobe.destroy();
        wardrobe = null;
      }
      if (t === 'wardrobe' && o.wardrobe) {
        if (!wardrobe) {
          utility.replaceChildren();
          wardrobe = createWardrobe(doc, o.wardrobe);
          utility.appendChild(wardrobe.el);
        } else wardrobe.refresh();
        return;
      }
      if (t === 'more') renderMore();
    },
    destroy() {
      settingsPanel?.destroy();
      wardrobe?.destroy();
    },
  };
}
