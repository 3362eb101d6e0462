// Simplified Chinese translation table, kept by area and joined here.
import type { TranslationTable } from '../locale';
import { joinAreas } from './areas';
import { collections } from './zh-CN/collections';
import { content } from './zh-CN/content';
import { basics } from './zh-CN/basics';
import { play } from './zh-CN/play';
import { hosts } from './zh-CN/hosts';
import { hud } from './zh-CN/hud';
import { shop } from './zh-CN/shop';

const table: TranslationTable = {
  messages: joinAreas({ basics, shop, hosts, collections, hud, play }),
  content,
};
export default table;
