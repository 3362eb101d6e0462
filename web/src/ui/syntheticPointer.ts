// Pointer events the page forwards on the player's behalf (the pocket view's
// zoom re-sends taps to the café). Pop-ups that close on an outside press
// leave these alone, because the player never pressed outside them.
const synthetic = new WeakSet<Event>();

export function markSyntheticPointer(event: Event): Event {
  synthetic.add(event);
  return event;
}

export function isSyntheticPointer(event: Event): boolean {
  return synthetic.has(event);
}
