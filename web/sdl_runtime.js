// SDL 2.26's audio asks the runtime to resume its audio context on the first
// click or key press (browsers start it suspended); emscripten 3.1.6 has no
// such function yet, so this is ours.
mergeInto(LibraryManager.library, {
  $autoResumeAudioContext: function(ctx, elements) {
    if (!elements) elements = [document, document.getElementById('canvas')];
    ['keydown', 'mousedown', 'touchstart'].forEach(function(event) {
      elements.forEach(function(element) {
        if (element) {
          element.addEventListener(event, function() {
            if (ctx.state === 'suspended') ctx.resume();
          }, {once: true});
        }
      });
    });
  },
});
