// Game rules and records import nothing from the DOM or the renderer.
export {};
