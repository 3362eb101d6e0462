// Turns a parsed sprite sheet and its decoded image into drawable textures:
// one texture per frame over the shared image, reused by every clip and
// every actor that shows the sheet.
import { Rectangle, Texture, TextureSource as TextureSourceClass, type TextureSource } from 'pixi.js';
import { checkFramesInside, type SpriteClip, type SpriteSheet } from './spriteSheet';

export interface CatClip extends SpriteClip {
  textures: Texture[];
}

export interface CatSheet {
  name: string;
  cell: { w: number; h: number };
  clips: Map<string, CatClip>;
}

export function sheetTextures(name: string, sheet: SpriteSheet, source: TextureSource): CatSheet {
  checkFramesInside(sheet, source.width, source.height);
  source.scaleMode = 'nearest';
  const textures = sheet.frames.map(
    (f) => new Texture({ source, frame: new Rectangle(f.x, f.y, f.w, f.h), label: `${name}#${f.x},${f.y}` }),
  );
  const clips = new Map<string, CatClip>();
  for (const [clipName, clip] of sheet.clips) {
    clips.set(clipName, { ...clip, textures: clip.frameIndices.map((i) => textures[i]!) });
  }
  return { name, cell: { ...sheet.cell }, clips };
}

/**
 * A texture source of a size without pixels: for sheets measured or laid out where nothing decodes images.
 * @public The stage benchmark takes it through a dynamic import, which knip does not follow.
 */
export function blankTextureSource(width: number, height: number): TextureSource {
  return new TextureSourceClass({ width, height });
}
