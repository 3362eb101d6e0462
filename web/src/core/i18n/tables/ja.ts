// Japanese translation table, kept by area and joined here.
import type { TranslationTable } from '../locale';
import { joinAreas } from './areas';
import { collections } from './ja/collections';
import { content } from './ja/content';
import { basics } from './ja/basics';
import { play } from './ja/play';
import { hosts } from './ja/hosts';
import { hud } from './ja/hud';
import { shop } from './ja/shop';

const table: TranslationTable = {
  messages: joinAreas({ basics, shop, hosts, collections, hud, play }),
  content,
};
export default table;
