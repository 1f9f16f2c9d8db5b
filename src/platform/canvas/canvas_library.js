// The page side of the canvas display. The page gives the module `canvas` (a 640 x 480
// canvas element) and `keys` (an array it pushes key codes onto, oldest first); `onFrame`,
// when given, is called after each painted frame.
mergeInto(LibraryManager.library, {
  $crossingCanvas: {context: null},

  crossing_canvas_open__deps: ['$crossingCanvas'],
  crossing_canvas_open: function() {
    var canvas = Module['canvas'];
    var context = null;
    try {
      context = canvas && canvas.getContext ? canvas.getContext('2d', {alpha: false}) : null;
    } catch (e) {
      context = null;
    }
    crossingCanvas.context = context;
    return context ? 1 : 0;
  },

  crossing_canvas_present__deps: ['$crossingCanvas'],
  // `bands` holds bandCount pairs (first row, row count): the rows that changed.
  crossing_canvas_present: function(pixels, width, height, bands, bandCount) {
    var context = crossingCanvas.context;
    if (context && bandCount > 0) {
      var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
      var image = new ImageData(bytes, width, height);
      for (var i = 0; i < bandCount; i++) {
        var first = HEAP32[(bands >> 2) + 2 * i];
        var rows = HEAP32[(bands >> 2) + 2 * i + 1];
        context.putImageData(image, 0, 0, 0, first, width, rows);
      }
    }
    if (context && Module['onFrame']) Module['onFrame']();
  },

  crossing_canvas_close__deps: ['$crossingCanvas'],
  crossing_canvas_close: function() {
    crossingCanvas.context = null;
  },

  crossing_key_waiting: function() {
    var keys = Module['keys'];
    return keys && keys.length > 0 ? 1 : 0;
  },

  crossing_key_take: function() {
    var keys = Module['keys'];
    return keys && keys.length > 0 ? keys.shift() : -1;
  },
});
