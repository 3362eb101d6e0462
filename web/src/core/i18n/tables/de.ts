// German translation table, kept by area and joined here.
import type { TranslationTable } from '../locale';
import { joinAreas } from './areas';
import { collections } from './de/collections';
import { content } from './de/content';
import { basics } from './de/basics';
import { play } from './de/play';
import { hosts } from './de/hosts';
import { hud } from './de/hud';
import { shop } from './de/shop';

const table: TranslationTable = {
  messages: joinAreas({ basics, shop, hosts, collections, hud, play }),
  content,
};
export default table;
