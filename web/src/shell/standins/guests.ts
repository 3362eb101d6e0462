// Stream chat guests' interface; no guests come until the chat module lands.
export interface StreamGuests {
  session: null;
}

export function createStreamGuests(_options: {
  stage: unknown;
  room: unknown;
  coats: unknown;
  onCatsChanged?: () => void;
}): StreamGuests {
  return { session: null };
}
