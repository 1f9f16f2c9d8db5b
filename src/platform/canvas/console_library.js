// The text console of a page: standard output and error go to the page's `consoleWrite`
// (text exactly as written, newlines included), and a read from standard input waits for a
// key the page queues in `keys` (canvas_library.js). Needs ASYNCIFY with
// wasi_snapshot_preview1.fd_read among the ASYNCIFY_IMPORTS.
mergeInto(LibraryManager.library, {
  // Standard input, output and error are one terminal: a character device.
  fd_fdstat_get__sig: 'iii',
  fd_fdstat_get: function(fd, pbuf) {
    if (fd < 0 || fd > 2) return 8; // EBADF
    HEAPU8.fill(0, pbuf, pbuf + 24);
    HEAPU8[pbuf] = 2; // __WASI_FILETYPE_CHARACTER_DEVICE
    return 0;
  },

  fd_write__deps: [],
  fd_write__postset: '',
  fd_write__sig: 'iiiii',
  fd_write: function(fd, iov, iovcnt, pnum) {
    var text = '';
    var written = 0;
    for (var i = 0; i < iovcnt; i++) {
      var ptr = HEAPU32[(iov + 8 * i) >> 2];
      var len = HEAPU32[(iov + 8 * i + 4) >> 2];
      text += UTF8ArrayToString(HEAPU8, ptr, len);
      written += len;
    }
    HEAPU32[pnum >> 2] = written;
    if (fd !== 1 && fd !== 2) return 8; // EBADF
    if (Module['consoleWrite']) Module['consoleWrite'](text);
    else out(text);
    return 0;
  },

  fd_read__deps: ['$Asyncify', '$safeSetTimeout'],
  fd_read__sig: 'iiiii',
  fd_read: function(fd, iov, iovcnt, pnum) {
    if (fd !== 0) return 8; // EBADF
    return Asyncify.handleSleep(function(wakeUp) {
      var poll = function() {
        var keys = Module['keys'];
        if (!keys || keys.length === 0) {
          safeSetTimeout(poll, 10); // its callback wrapper takes the program's exit
          return;
        }
        var key = keys.shift();
        var read = 0;
        if (iovcnt > 0 && HEAPU32[(iov + 4) >> 2] > 0) {
          HEAPU8[HEAPU32[iov >> 2]] = key & 255;
          read = 1;
        }
        HEAPU32[pnum >> 2] = read;
        wakeUp(0);
      };
      poll();
    });
  },
});
