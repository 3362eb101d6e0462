// The furniture models: one function per piece giving its shapes for a frame,
// plus a few hand-set pixels (steam, chalk, sparkles) where shapes are too
// coarse. Sizes, anchors and footprints come from the manifest; models keep
// inside the frame and leave a pixel for the outline.
import type { PieceFn } from './furnitureKit';
import { cafePieces } from './furnitureCafe';
import { catPieces } from './furnitureCatPieces';
import { seasonalPieces } from './furnitureSeasonal';

// In manifest order: the café, the cats' pieces, then the seasons.
export const pieces: Readonly<Record<string, PieceFn>> = { ...cafePieces, ...catPieces, ...seasonalPieces };
