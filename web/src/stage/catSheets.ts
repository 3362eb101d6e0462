// Loads the cat sprite sheets the client carries inside its own bundle, all
// at once, answering them in path order. A sheet that fails is reported and
// left out; the others still load.
import { loadImageSource, type ImageLoader } from './imageSource';
import { catSheetDocs, catSheetImageUrls } from './catSheetData';
import { readSheetPixels, sheetTextures, type CatSheet } from './catSheet';
import { parseSpriteSheet } from './spriteSheet';

export { catSheetDocs };
/** Sheet images by path ("/assets/sprites/<name>/<name>.png"). */
export const spriteImageUrls: Readonly<Record<string, string>> = catSheetImageUrls;

export interface CatSheetLoad {
  sheets: CatSheet[];
  errors: string[];
}

const dirOf = (path: string) => path.slice(0, path.lastIndexOf('/') + 1);

function sheetNameOf(path: string): string {
  const parts = path.split('/');
  return parts.length >= 2 ? parts[parts.length - 2]! : path;
}

function findImage(docPath: string, image: string, images: Readonly<Record<string, string>>): string {
  const dir = dirOf(docPath);
  const file = image.split(/[/\\]/).pop() ?? image;
  const exact = images[dir + file];
  if (exact !== undefined) return exact;
  for (const [path, url] of Object.entries(images)) if (dirOf(path) === dir && path.toLowerCase().endsWith('.png')) return url;
  throw new Error(`no PNG next to ${docPath}`);
}

export async function loadCatSheetsFrom(
  docs: Readonly<Record<string, unknown>>,
  images: Readonly<Record<string, string>>,
  loadImage: ImageLoader = loadImageSource,
): Promise<CatSheetLoad> {
  const entries = Object.entries(docs).sort(([a], [b]) => a.localeCompare(b));
  // Decoded side by side (the first picture waits for them), kept in path order.
  const loaded = await Promise.all(
    entries.map(async ([path, doc]): Promise<CatSheet | string> => {
      const name = sheetNameOf(path);
      try {
        const sheet = parseSpriteSheet(doc);
        const source = await loadImage(findImage(path, sheet.image, images));
        return sheetTextures(name, sheet, source, readSheetPixels(source));
      } catch (err) {
        console.error(`[sheets] failed to load ${path}`, err);
        return `${name}: ${err instanceof Error ? err.message : String(err)}`;
      }
    }),
  );
  const sheets = loaded.filter((x): x is CatSheet => typeof x !== 'string');
  const errors = loaded.filter((x): x is string => typeof x === 'string');
  return { sheets, errors };
}

/** Every embedded cat sheet; never rejects. */
export function loadCatSheets(): Promise<CatSheetLoad> {
  return loadCatSheetsFrom(catSheetDocs, spriteImageUrls);
}
