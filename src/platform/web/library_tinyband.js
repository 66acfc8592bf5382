// The browser side of the web build, linked in with --js-library.
mergeInto(LibraryManager.library, {
  // The data folder lives in the browser's storage (IndexedDB), mirrored in memory. Every fsync
  // (the game's durable writes: preferences, analytics and attribution records, kept pictures)
  // asks for a copy to IndexedDB. The copy starts once the frame that asked has run to its end: a
  // durable write syncs its temporary file and then renames it, and a copy that listed the folder
  // before the rename would find the file gone when it reads it. Writes that come during a copy
  // are taken by one more copy right after it; a copy that failed is tried once more.
  $TinybandStorage__deps: ['$FS'],
  $TinybandStorage: {
    busy: false,
    again: false,
    retried: false,
    idle: [],
    failed: false,
    request: function() {
      if (TinybandStorage.busy) {
        TinybandStorage.again = true;
        return;
      }
      TinybandStorage.busy = true;
      setTimeout(TinybandStorage.copy, 0);
    },
    copy: function() {
      FS.syncfs(false, function(e) {
        if (e && !TinybandStorage.retried) {
          TinybandStorage.retried = true;
          TinybandStorage.copy();
          return;
        }
        TinybandStorage.retried = false;
        if (e) {
          TinybandStorage.failed = true;
          err('tinyband: the data folder could not be stored in the browser: ' + e);
        }
        TinybandStorage.busy = false;
        if (TinybandStorage.again) {
          TinybandStorage.again = false;
          TinybandStorage.request();
          return;
        }
        var waiting = TinybandStorage.idle;
        TinybandStorage.idle = [];
        waiting.forEach(function(resolve) { resolve(); });
      });
    },
    // Resolves once everything written so far is in IndexedDB.
    whenStored: function() {
      if (!TinybandStorage.busy) return Promise.resolve();
      return new Promise(function(resolve) { TinybandStorage.idle.push(resolve); });
    },
  },

  fd_sync__deps: ['$FS', '$IDBFS', '$TinybandStorage'],
  fd_sync__postset: 'Module["tinybandStored"] = function() { return TinybandStorage.whenStored(); };',
  fd_sync: function(fd) {
    var stream = FS.getStream(fd);
    if (!stream) return {{{ cDefine('EBADF') }}};
    var mount = stream.node && stream.node.mount;
    if (mount && mount.type === IDBFS) TinybandStorage.request();
    return 0;
  },
});
