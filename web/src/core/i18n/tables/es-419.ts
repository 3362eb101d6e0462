// Latin-American Spanish translation table, kept by area and joined here.
import type { TranslationTable } from '../locale';
import { joinAreas } from './areas';
import { collections } from './es-419/collections';
import { content } from './es-419/content';
import { basics } from './es-419/basics';
import { play } from './es-419/play';
import { hosts } from './es-419/hosts';
import { hud } from './es-419/hud';
import { shop } from './es-419/shop';

const table: TranslationTable = {
  messages: joinAreas({ basics, shop, hosts, collections, hud, play }),
  content,
};
export default table;
