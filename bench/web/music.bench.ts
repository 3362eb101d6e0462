// The music's two costs: rendering every instrument sample once (on the first
// play), and the arranger's per-bar work (a bar every ~3 s while playing).
import { bench, describe } from 'vitest';
import { LofiArranger } from '../../web/src/audio/arranger';
import {
  BASS_ROOTS,
  KEYS_ROOTS,
  renderBass,
  renderHat,
  renderKeys,
  renderKick,
  renderSnare,
  renderVinyl,
} from '../../web/src/audio/instruments';

describe('music', () => {
  bench('render all instrument samples', () => {
    for (const root of KEYS_ROOTS) renderKeys(root);
    for (const root of BASS_ROOTS) renderBass(root);
    renderKick();
    renderSnare();
    renderHat(false);
    renderHat(true);
    renderVinyl();
  });

  bench('arrange 1,000 bars', () => {
    const arranger = new LofiArranger(12345);
    for (let i = 0; i < 1000; i++) arranger.next();
  });
});
