// The codex panel over the mounted game, and the coat designer that opens from it.
import { contentCatalog, describeCoat } from '../../game/content';
import { roomCapacity } from '../../game/rules';
import { type InterfaceWiring } from './interface';
import { type RoomLife } from './roomLife';
import { type ErrandsUi } from './errands';
import { openCoatDesigner } from './coatDesigner';
import { createCodex } from '../../ui/codex';
import type { Mounted } from '../mountTypes';
import type { CatLooks, Cats } from './cats';

/** The coat designer: it opens from the codex and goes back to it when cancelled. */
function provideCoatDesigner(m: Mounted, cats: Cats, looks: CatLooks, wiring: InterfaceWiring): void {
  wiring.panels.provide('coat', ({ catId, onClose }) => {
    const backToCodex = (): void => wiring.openPanel('codex');
    const close = openCoatDesigner({
      host: m.host,
      ownCats: looks.ownCats,
      catId,
      onSaved: (id, isNew) => (isNew ? cats.welcomeOwnCat(id) : cats.restyleOwnCat(id)),
      onDone: (saved) => {
        onClose();
        if (!saved) backToCodex();
      },
    });
    return {
      close,
      leave: () => {
        close();
        backToCodex();
      },
    };
  });
}

/** The codex panel: every cat, the picks for the room, own cats, souvenirs and the season cards. */
export function wireCodex(
  m: Mounted,
  cats: Cats,
  looks: CatLooks,
  wiring: InterfaceWiring,
  life: RoomLife,
  errands: ErrandsUi,
): void {
  const { host, engine } = m;
  const { director, syncDirector } = cats;
  provideCoatDesigner(m, cats, looks, wiring);
  wiring.panels.provide('codex', ({ onClose }) => ({
    close: createCodex({
      host,
      save: () => engine.save,
      content: contentCatalog,
      portrait: looks.catPortrait,
      lureTags: () => engine.lureTags(),
      errandOf: (id) => errands.cardLine(id),
      souvenirs: errands.codexShelf,
      seasons: life.seasons.codex,
      picks: {
        featured: () => engine.save.cafe.featured ?? [],
        away: () => engine.save.cafe.away ?? [],
        present: () => director.presentIds,
        cap: () => roomCapacity(engine.save.cafe.size),
        invite: (id) => {
          engine.featureCat(id);
          syncDirector();
        },
        uninvite: (id) => {
          engine.unfeatureCat(id);
          director.endVisit(id);
          syncDirector();
        },
        auto: () => {
          engine.clearFeatured();
          syncDirector();
        },
        dressUp: (id) => {
          wiring.closePanel('codex');
          wiring.closePanel('build');
          wiring.openPanel('build', { tab: 'wardrobe', cat: id });
        },
        watch: cats.watchPresence,
      },
      regular: { id: () => life.regular.id(), line: (id) => life.regular.line(id), choose: (id) => life.regular.choose(id) },
      own: {
        list: () => looks.ownCats.list().map((c) => ({ id: c.id, name: c.name, coat: describeCoat(c.coat) })),
        canAdd: () => looks.ownCats.canAdd(),
        add: () => wiring.openPanel('coat'),
        edit: (id) => wiring.openPanel('coat', { catId: id }),
      },
      onClose,
    }),
  }));
}
