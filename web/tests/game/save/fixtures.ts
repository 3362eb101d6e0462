// A small valid save to damage one field at a time.
export function validSave(): Record<string, any> {
  return {
    version: 2,
    createdAt: '2026-01-05T10:00:00.000Z',
    lastSeenAt: '2026-01-05T11:00:00.000Z',
    beans: 120,
    lifetime: { focusSeconds: 3600, beansEarned: 500, visits: 3, pets: 1 },
    hourBucket: { hourStartIso: '2026-01-05T11:00:00.000Z', beansThisHour: 0 },
    cats: { mochi: { status: 'resident', visits: 0, bond: 5, outfit: {}, name: 'Mochi' } },
    cafe: { size: 6, placed: [] },
    progress: {
      dayKey: '2026-01-05',
      todayFocusSeconds: 60,
      beanCarry: 0,
      nextRollAtFocusSeconds: 600,
      petsToday: {},
      firstRunSeen: true,
      ledger: { fromIso: null, focusSeconds: 0, beans: 0, visitors: [], newCats: [] },
      playToday: { mochi: 2 },
    },
  };
}

/** The graded-load fixture: local damage everywhere, nothing fatal. */
export const gradedFixture =
  '{"version":2,"createdAt":"2026-01-05T10:00:00.000Z","lastSeenAt":"2026-01-05T11:00:00.000Z","beans":120,"lifetime":{"focusSeconds":3600,"beansEarned":500,"visits":3,"pets":1},"hourBucket":{"hourStartIso":"2026-01-05T11:00:00.000Z","beansThisHour":0},"cats":{"mochi":{"status":"resident","visits":0,"bond":5,"outfit":{},"name":"Mochi","outfitColors":{"beret":""}}},"cafe":{"placed":[{"uid":"a","defId":"rug","gx":1,"gy":1,"flip":false,"mountY":12.5},{"uid":"a","defId":"rug","gx":2,"gy":2,"flip":false},{"uid":"b","defId":"window","gx":0,"gy":1,"flip":false,"wall":"up"},{"uid":"c","defId":"chair","gx":3,"gy":3,"flip":true,"facing":7}],"featured":["a","a","","b"]},"settings":{"volume":2,"muted":true},"window":{"monitorId":"x","edge":"bottom","x":0,"y":0,"scale":5,"locked":false},"junk":1}';
