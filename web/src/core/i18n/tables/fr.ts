// French translation table, kept by area and joined here.
import type { TranslationTable } from '../locale';
import { joinAreas } from './areas';
import { collections } from './fr/collections';
import { content } from './fr/content';
import { basics } from './fr/basics';
import { play } from './fr/play';
import { hosts } from './fr/hosts';
import { hud } from './fr/hud';
import { shop } from './fr/shop';

const table: TranslationTable = {
  messages: joinAreas({ basics, shop, hosts, collections, hud, play }),
  content,
};
export default table;
