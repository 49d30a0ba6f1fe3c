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
// The simulator asks SDL for its dummy audio driver, which plays into nothing
// on a thread of its own; built without threads, SDL has only the browser's
// driver. Under node that driver gets a silent stand-in for the browser's
// audio context, which never asks for sound, so the game opens its audio,
// and registers its songs and sounds, as the native simulator does.
if (typeof AudioContext === 'undefined') {
  globalThis.AudioContext = class {
    constructor() {
      this.sampleRate = 44100;
      this.state = 'running';
      this.currentTime = 0;
      this.destination = {};
    }
    createScriptProcessor() { return {connect: function () {}, disconnect: function () {}}; }
    resume() { return Promise.resolve(); }
    suspend() { return Promise.resolve(); }
    close() { return Promise.resolve(); }
  };
  Module['preRun'] = [].concat(Module['preRun'] || [], function () { ENV['SDL_AUDIODRIVER'] = 'emscripten'; });
}
