// Two small effect layers over the room: BrewFx (a bean popping from the coffee
// machine with a "+N" label, and a sparkle ring) and RewardFx (floating hearts,
// cheer rings, a settling bounce with dust, a shrinking poof). Tiny textures
// built once from text pixel art, fixed pools reused, no pointer input.
import { Container, Sprite, type Texture } from 'pixi.js';
import { artBuffer, BEAN_ART, bounceAt, DIGITS, popLabel, SPARKLES, takeFrom } from './effectArt';
import { bufferTexture } from './textures';

const tex = (rows: readonly string[], letters: Readonly<Record<string, string>>, outline: boolean): Texture =>
  bufferTexture(artBuffer(rows, letters, outline));
const clampDt = (dt: number) => Math.min(100, Math.max(0, Number.isFinite(dt) ? dt : 0));
const fade = (p: number, from: number) => (p <= from ? 1 : Math.max(0, 1 - (p - from) / (1 - from)));

interface Pop {
  t: number;
  x: number;
  y: number;
  view: Container;
  bean: Sprite;
  glyphs: Sprite[];
}

export class BrewFx {
  readonly view = new Container({ label: 'brew-fx' });
  private reduced = false;
  private readonly beans: Texture[];
  private readonly digits = new Map<string, Texture>();
  private readonly sparkles: Texture[];
  private readonly pops: Pop[] = [];
  private readonly ring = { t: -1, x: 0, y: 0, dots: [] as Sprite[], view: new Container() };

  constructor() {
    this.view.eventMode = 'none';
    this.beans = BEAN_ART.map((a) => tex(a, { b: 'sprite-tortie-red', h: 'sprite-ginger', c: 'sprite-tortie-dark' }, true));
    for (const [k, rows] of Object.entries(DIGITS)) this.digits.set(k, tex(rows, { '#': 'sprite-ginger-light' }, true));
    this.sparkles = SPARKLES.map((a) => tex(a, { a: 'sprite-ginger-light', w: 'sprite-white' }, false));
    this.view.addChild(this.ring.view);
    for (let k = 0; k < 8; k++) this.ring.dots.push(this.ring.view.addChild(new Sprite(this.sparkles[0])));
    this.ring.view.visible = false;
    for (let i = 0; i < 3; i++) {
      const v = new Container();
      const bean = v.addChild(new Sprite(this.beans[0]));
      const glyphs = Array.from({ length: 6 }, () => v.addChild(new Sprite(this.digits.get('0'))));
      v.visible = false;
      this.view.addChild(v);
      this.pops.push({ t: -1, x: 0, y: 0, view: v, bean, glyphs });
    }
  }

  get active(): boolean {
    return this.ring.t >= 0 || this.pops.some((p) => p.t >= 0);
  }

  setReducedMotion(on: boolean): void {
    this.reduced = on;
  }

  pop(amount: number, x: number, y: number): void {
    const p = takeFrom(this.pops);
    p.t = 0;
    p.x = Math.round(x);
    p.y = Math.round(y);
    const label = popLabel(amount);
    p.glyphs.forEach((g, k) => {
      const ch = label[k];
      g.visible = ch !== undefined;
      if (ch !== undefined) g.texture = this.digits.get(ch)!;
    });
    p.view.visible = true;
    this.placePop(p);
  }

  sparkle(x: number, y: number): void {
    this.ring.t = 0;
    this.ring.x = x;
    this.ring.y = y;
    this.ring.view.visible = true;
    this.placeRing();
  }

  update(dt: number): void {
    const d = clampDt(dt);
    for (const p of this.pops) {
      if (!(p.t >= 0)) continue;
      p.t += d;
      if (p.t >= 800) {
        p.t = -1;
        p.view.visible = false;
      } else this.placePop(p);
    }
    if (this.ring.t >= 0) {
      this.ring.t += d;
      if (this.ring.t >= 900) {
        this.ring.t = -1;
        this.ring.view.visible = false;
      } else this.placeRing();
    }
  }

  clear(): void {
    for (const p of this.pops) {
      p.t = -1;
      p.view.visible = false;
    }
    this.ring.t = -1;
    this.ring.view.visible = false;
  }

  destroy(): void {
    this.clear();
    this.view.destroy({ children: true });
  }

  private placePop(p: Pop): void {
    const q = p.t / 800;
    let rise: number;
    let sway = 0;
    let frame = 0;
    if (this.reduced) rise = 8;
    else {
      const e = Math.min(1, q / 0.55);
      rise = 14 * (1 - (1 - e) ** 2) - (q > 0.55 ? Math.min(1, (q - 0.55) * 6) : 0);
      sway = Math.sin((e * Math.PI) / 2) * 3;
      frame = q < 0.08 ? 1 : q < 0.35 ? 2 : q > 0.55 && q < 0.65 ? 1 : 0;
    }
    const tex = this.beans[frame]!;
    p.bean.texture = tex;
    const bw = tex.width;
    const bh = tex.height;
    p.view.position.set(Math.round(p.x + sway - bw / 2), Math.round(p.y - rise - bh));
    p.glyphs.forEach((g, k) => g.position.set(bw + 1 + 4 * k, Math.round((bh - 7) / 2)));
    p.view.alpha = fade(q, 0.45);
  }

  private placeRing(): void {
    const r = this.ring;
    const q = r.t / 900;
    const radius = this.reduced ? 14 : 7 + 11 * (1 - (1 - q) ** 2);
    const spin = this.reduced ? 0 : 0.9 * q;
    r.dots.forEach((dot, k) => {
      const a = (2 * Math.PI * k) / 8 + spin;
      dot.texture = this.sparkles[this.reduced ? 0 : (k + Math.floor(r.t / 120)) % 2]!;
      dot.position.set(Math.round(r.x + Math.cos(a) * radius) - 3, Math.round(r.y + Math.sin(a) * radius * 0.55) - 3);
    });
    r.view.alpha = fade(q, 0.5);
  }
}

interface Heart {
  t: number;
  /** Time before this heart shows: hearts of one burst start 120 ms apart. */
  wait: number;
  x: number;
  y: number;
  big: boolean;
  s: Sprite;
}
interface Cheer {
  t: number;
  x: number;
  y: number;
  radius: number;
  view: Container;
  dots: Sprite[];
}
interface Dust {
  t: number;
  x: number;
  y: number;
  dir: number;
  s: Sprite;
}
interface Settle {
  t: number;
  target: Container | null;
  baseY: number;
}
interface Poof {
  t: number;
  x: number;
  y: number;
  w: number;
  h: number;
  s: Sprite;
}

export class RewardFx {
  readonly view = new Container({ label: 'reward-fx' });
  private reduced = false;
  private readonly heartTex: Texture[];
  private readonly cheerTex: Texture[];
  private readonly dustTex: Texture[];
  private readonly poofLayer = new Container();
  private readonly hearts: Heart[] = [];
  private readonly cheers: Cheer[] = [];
  private readonly dusts: Dust[] = [];
  private readonly settles: Settle[] = [];
  private readonly poofs: Poof[] = [];

  constructor() {
    this.view.eventMode = 'none';
    this.heartTex = [
      tex(['.p.p.', 'phppp', 'ppppp', '.ppp.', '..p..'], { p: 'sprite-rose', h: 'sprite-flower' }, true),
      tex(['.....', '.p.p.', '.hpp.', '..p..', '.....'], { p: 'sprite-rose', h: 'sprite-flower' }, true),
    ];
    this.cheerTex = [
      tex(['..a..', '.awa.', '..a..'], { a: 'sprite-pink', w: 'sprite-white' }, false),
      tex(['a.a', '.w.', 'a.a'], { a: 'sprite-ginger-light', w: 'sprite-white' }, false),
    ];
    this.dustTex = [
      tex(['.dd.', 'dddd', '.dd.'], { d: 'sprite-wall-shade' }, false),
      tex(['.d.', 'ddd'], { d: 'sprite-wall-shade' }, false),
    ];
    this.view.addChild(this.poofLayer);
    for (let i = 0; i < 8; i++) this.hearts.push({ t: NaN, wait: 0, x: 0, y: 0, big: true, s: this.hidden(this.heartTex[0]!) });
    for (let i = 0; i < 2; i++) {
      const v = this.view.addChild(new Container());
      v.visible = false;
      const dots = Array.from({ length: 10 }, (_, k) => v.addChild(new Sprite(this.cheerTex[k % 2])));
      this.cheers.push({ t: NaN, x: 0, y: 0, radius: 16, view: v, dots });
    }
    for (let i = 0; i < 4; i++) this.dusts.push({ t: NaN, x: 0, y: 0, dir: 1, s: this.hidden(this.dustTex[0]!) });
    for (let i = 0; i < 3; i++) this.settles.push({ t: NaN, target: null, baseY: 0 });
  }

  private hidden(t: Texture): Sprite {
    const s = this.view.addChild(new Sprite(t));
    s.visible = false;
    return s;
  }

  get active(): boolean {
    return [...this.hearts, ...this.cheers, ...this.dusts, ...this.settles, ...this.poofs].some((e) => e.t >= 0);
  }

  setReducedMotion(on: boolean): void {
    this.reduced = on;
  }

  floatHearts(x: number, y: number, count: number, big = true): void {
    const n = Math.min(8, Math.max(1, Math.floor(count)));
    for (let i = 0; i < n; i++) {
      const h = takeFrom(this.hearts);
      const off = i === 0 ? 0 : (i % 2 === 1 ? -1 : 1) * (1 + Math.floor((i - 1) / 2)) * 6;
      h.t = 0;
      h.wait = i * 120;
      h.x = Math.round(x + off);
      h.y = Math.round(y);
      h.big = big;
      h.s.texture = this.heartTex[big ? 0 : 1]!;
      h.s.visible = false;
    }
  }

  cheer(x: number, y: number, radius = 16): void {
    const c = takeFrom(this.cheers);
    c.t = 0;
    c.x = x;
    c.y = y;
    c.radius = radius;
    c.view.visible = true;
    this.placeCheer(c);
  }

  settle(sprite: Container): void {
    const s = takeFrom(this.settles);
    if (s.target && !s.target.destroyed) s.target.y = s.baseY;
    s.target = sprite;
    s.baseY = sprite.y;
    s.t = 0;
    sprite.y = s.baseY + (this.reduced ? 0 : bounceAt(0));
    const b = sprite.getLocalBounds();
    const bottom = sprite.y + b.y + b.height - 3;
    this.dust(sprite.x + b.x + 1, bottom, -1);
    this.dust(sprite.x + b.x + b.width - 4, bottom, 1);
  }

  poof(texture: Texture, x: number, y: number): void {
    let p: Poof;
    if (this.poofs.length < 6 && !this.poofs.some((e) => !(e.t >= 0))) {
      p = { t: 0, x, y, w: 0, h: 0, s: this.poofLayer.addChild(new Sprite(texture)) };
      this.poofs.push(p);
    } else p = takeFrom(this.poofs);
    p.t = 0;
    p.x = x;
    p.y = y;
    p.w = texture.width;
    p.h = texture.height;
    p.s.texture = texture;
    p.s.visible = true;
    this.placePoof(p);
    this.dust(x + 1, y + p.h - 3, -1);
    this.dust(x + p.w - 4, y + p.h - 3, 1);
  }

  update(dt: number): void {
    const d = clampDt(dt);
    for (const h of this.hearts) {
      if (!(h.t >= 0)) continue;
      h.t += d;
      const t = h.t - h.wait;
      if (t < 0) continue;
      if (t >= 1200) {
        h.t = NaN;
        h.s.visible = false;
        continue;
      }
      const n = Math.min(1, Math.max(0, t / 1200));
      h.s.visible = true;
      h.s.alpha = n <= 0.6 ? Math.min(1, n / 0.08) : Math.max(0, 1 - (n - 0.6) / 0.4);
      const rise = this.reduced ? 0 : Math.round(16 * (1 - (1 - n) ** 2));
      const wob = this.reduced ? 0 : Math.round(Math.sin(3 * Math.PI * n));
      h.s.position.set(h.x + wob - Math.floor(h.s.texture.width / 2), h.y - rise - h.s.texture.height);
    }
    for (const c of this.cheers) {
      if (!(c.t >= 0)) continue;
      c.t += d;
      if (c.t >= 1000) {
        c.t = NaN;
        c.view.visible = false;
      } else this.placeCheer(c);
    }
    for (const s of this.settles) {
      if (!(s.t >= 0)) continue;
      s.t += d;
      if (!s.target || s.target.destroyed) {
        s.t = NaN;
        s.target = null;
        continue;
      }
      if (s.t >= 450) {
        s.target.y = s.baseY;
        s.t = NaN;
        s.target = null;
      } else s.target.y = s.baseY + (this.reduced ? 0 : bounceAt(s.t));
    }
    for (const p of this.poofs) {
      if (!(p.t >= 0)) continue;
      p.t += d;
      if (p.t >= 320) {
        p.t = NaN;
        p.s.visible = false;
      } else this.placePoof(p);
    }
    for (const u of this.dusts) {
      if (!(u.t >= 0)) continue;
      u.t += d;
      if (u.t >= 450) {
        u.t = NaN;
        u.s.visible = false;
      } else this.placeDust(u);
    }
  }

  clear(): void {
    for (const s of this.settles) if (s.target && !s.target.destroyed) s.target.y = s.baseY;
    for (const e of [...this.hearts, ...this.dusts, ...this.poofs]) {
      e.t = NaN;
      e.s.visible = false;
    }
    for (const c of this.cheers) {
      c.t = NaN;
      c.view.visible = false;
    }
    for (const s of this.settles) {
      s.t = NaN;
      s.target = null;
    }
  }

  destroy(): void {
    this.clear();
    this.view.destroy({ children: true });
  }

  private dust(x: number, y: number, dir: number): void {
    const u = takeFrom(this.dusts);
    u.t = 0;
    u.x = Math.round(x);
    u.y = Math.round(y);
    u.dir = dir;
    this.placeDust(u);
  }

  private placeDust(u: Dust): void {
    const p = u.t / 450;
    const delay = this.reduced ? 0 : 0.4;
    const q = Math.max(0, (p - delay) / (1 - delay));
    u.s.texture = this.dustTex[q < 0.5 ? 0 : 1]!;
    u.s.visible = true;
    u.s.alpha = p < delay ? 0 : 0.9 * (1 - q);
    const drift = this.reduced ? 0 : Math.round(4 * q) * u.dir;
    const rise = this.reduced ? 0 : Math.round(q);
    u.s.position.set(u.x + drift, u.y - rise);
  }

  private placeCheer(c: Cheer): void {
    const p = c.t / 1000;
    const r = this.reduced ? c.radius : c.radius * (0.45 + 0.55 * (1 - (1 - p) ** 2));
    const spin = this.reduced ? 0 : 0.7 * p;
    c.dots.forEach((dot, k) => {
      const a = (2 * Math.PI * k) / 10 + spin;
      dot.position.set(Math.round(c.x + Math.cos(a) * r) - 2, Math.round(c.y + Math.sin(a) * r * 0.55) - 2);
      dot.visible = this.reduced || (k + Math.floor(c.t / 110)) % 4 !== 0;
    });
    c.view.alpha = fade(p, 0.55);
  }

  private placePoof(p: Poof): void {
    const q = Math.min(1, p.t / 320);
    const s = this.reduced ? 1 : 1 - 0.7 * q * q;
    p.s.scale.set(s);
    p.s.position.set(Math.round(p.x + (p.w * (1 - s)) / 2), Math.round(p.y + p.h * (1 - s)));
    p.s.alpha = 1 - q;
  }
}
