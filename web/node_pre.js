// SDL's emscripten code asks the browser's navigator (gamepads, the user
// agent) and listens on its window and document; node 20 has none of them,
// so the simulator gets stand-ins that have no gamepads and hear nothing.
if (typeof navigator === 'undefined') {
  globalThis.navigator = {userAgent: 'node', getGamepads: function () { return []; }};
}
if (typeof document === 'undefined') {
  const quiet = {addEventListener: function () {}, removeEventListener: function () {}};
  globalThis.window = globalThis.window || Object.assign({}, quiet);
  globalThis.document = Object.assign({querySelector: function () { return null; },
                                       getElementById: function () { return null; }}, quiet);
}
