// Korean translation table, kept by area and joined here.
import type { TranslationTable } from '../locale';
import { joinAreas } from './areas';
import { collections } from './ko/collections';
import { content } from './ko/content';
import { basics } from './ko/basics';
import { play } from './ko/play';
import { hosts } from './ko/hosts';
import { hud } from './ko/hud';
import { shop } from './ko/shop';

const table: TranslationTable = {
  messages: joinAreas({ basics, shop, hosts, collections, hud, play }),
  content,
};
export default table;
