// The colours a café room is painted in: the stage derives them from the sprite
// palette, and café styles override some of them.
export interface RoomPalette {
  outline: number;
  wallLight: number;
  wallShade: number;
  wallTopLine: number;
  cap: number;
  capShade: number;
  endFace: number;
  wainscotL: number;
  wainscotR: number;
  wainscotLine: number;
  wainscotLineR: number;
  rail: number;
  railShade: number;
  baseboard: number;
  baseboardTop: number;
  plank: number;
  plankAlt: number;
  seam: number;
  slabL: number;
  slabR: number;
  slabLip: number;
  grid: number;
  sage: number;
  glass: number;
  glassLight: number;
  valid: number;
  invalid: number;
  highlight: number;
  wood: number;
  woodDark: number;
}
