// The build menu's utility tabs: the wardrobe, and "More" with the move card, the
// bean history link, the café's growth and the settings panel.
import { translate } from '../../core/i18n';
import { makeButton } from '../dom';
import type { BuildMenuOptions, SettingsPanelHandle } from './buildMenu';
import { createGrowthSection, type GrowthSection } from './growth';
import type { BuildTab } from './rules';
import { createWardrobe, type WardrobeHandle } from './wardrobe';

type UtilityAreaOptions = Pick<BuildMenuOptions, 'engine' | 'wardrobe' | 'settings' | 'sizes' | 'growth' | 'onHistory'> & {
  doc: Document;
  utility: HTMLElement;
};

interface MoreContent {
  parts: HTMLElement[];
  growth: GrowthSection;
  settings: SettingsPanelHandle | null;
}

/**
 * Shows the utility tab's content in `utility`. The wardrobe and the "More"
 * content are each built once and then only updated: the build menu renders on
 * every engine change (several times a second), and rebuilding would throw
 * away the player's scroll position and an open drop-down.
 */
export function createUtilityArea(o: UtilityAreaOptions): { render(tab: BuildTab): void; destroy(): void } {
  const { doc, utility, engine } = o;
  let wardrobe: WardrobeHandle | null = null;
  let more: MoreContent | null = null;

  function buildMore(): MoreContent {
    const settings = o.settings?.createPanel ? o.settings.createPanel() : null;
    const parts: HTMLElement[] = [];
    if (settings?.moveCard) parts.push(settings.moveCard);
    if (o.onHistory) {
      const b = makeButton(doc, 'sv-build__btn sv-build__history', translate('buildMenu.history'));
      b.title = translate('buildMenu.historyTitle');
      b.addEventListener('click', () => o.onHistory?.());
      parts.push(b);
    }
    const growth = createGrowthSection(
      doc,
      o.sizes?.map((s) => s.size),
    );
    parts.push(growth.el);
    if (settings) parts.push(settings.el);
    return { parts, growth, settings };
  }

  function renderMore(): void {
    more ??= buildMore();
    if (utility.firstElementChild !== more.parts[0]) utility.replaceChildren(...more.parts);
    more.growth.update(engine.save.cafe.size, o.growth ? o.growth() : engine.nextGrowth);
    more.settings?.refresh();
  }

  return {
    render(t) {
      if (t !== 'wardrobe' && wardrobe) {
        wardrobe.destroy();
        wardrobe = null;
      }
      if (t === 'wardrobe' && o.wardrobe) {
        if (!wardrobe) {
          wardrobe = createWardrobe(doc, o.wardrobe);
          utility.replaceChildren(wardrobe.el);
        } else wardrobe.refresh();
        return;
      }
      if (t === 'more') renderMore();
    },
    destroy() {
      more?.settings?.destroy();
      wardrobe?.destroy();
    },
  };
}
