// What the page asks the module to run, and what the module reports back. The page gives
// `request` ({mode: 'live' | 'frames' | 'polar', seed, frames}) and `onReport(name, text)`.
mergeInto(LibraryManager.library, {
  crossing_request_mode: function() {
    var modes = {live: 0, frames: 1, polar: 2};
    var request = Module['request'] || {};
    return modes[request.mode] || 0;
  },
  crossing_request_seed: function() {
    return Number((Module['request'] || {}).seed) || 0;
  },
  crossing_request_frames: function() {
    return Number((Module['request'] || {}).frames) || 0;
  },
  crossing_report: function(name, text) {
    if (Module['onReport']) Module['onReport'](UTF8ToString(name), UTF8ToString(text));
  },
});
