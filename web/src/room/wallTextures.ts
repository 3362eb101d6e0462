// The painted shell and its edit-mode grid as textures, for the room view and
// the café style panel's live preview.
import type { Texture } from 'pixi.js';
import type { CafeStyle } from '../game/save/cafe';
import { roomPalette, type RoomPalette } from '../stage/palette';
import type { PixelBuffer } from '../stage/pixelBuffer';
import { roomLayout, type RoomLayout } from '../game/rules/placement/geometry';
import { buildFloorGrid, buildRoomTexture } from './walls';
import { bufferTexture, dropTexture } from './textures';

export interface RoomTextures {
  layout: RoomLayout;
  room: Texture;
  grid: Texture;
  buffer: PixelBuffer;
  destroy(): void;
}

export function buildRoomTextures(
  size: number,
  colours: RoomPalette = roomPalette(),
  style?: Partial<CafeStyle> | null,
): RoomTextures {
  const buffer = buildRoomTexture(size, colours, style);
  // The grid always takes the palette's grid colour, not a style's.
  const gridBuf = buildFloorGrid(size, colours.grid);
  return {
    layout: roomLayout(size),
    room: bufferTexture(buffer),
    grid: bufferTexture(gridBuf),
    buffer,
    destroy: () => {
      dropTexture(buffer);
      dropTexture(gridBuf);
    },
  };
}
