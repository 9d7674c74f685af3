// Runs in the page before the game starts: the data folder lives in the browser's IndexedDB.
// The game calls Module.cafeSync after its store has committed new writes; the page also copies
// the folder when it is hidden (a phone switching apps, a tab closing).
if (typeof ENVIRONMENT_IS_PTHREAD === 'undefined' || !ENVIRONMENT_IS_PTHREAD) {
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('cafe-saves');
    FS.syncfs(true, function (err) {
      if (err) console.error('cafe: the saves could not be read from the browser storage: ' + err);
      removeRunDependency('cafe-saves');
    });
  });

  var cafeSyncing = false;
  // Starts a copy of /data to IndexedDB; 0 when one is already under way (asked again later).
  Module.cafeSync = function (writes) {
    if (cafeSyncing) return 0;
    cafeSyncing = true;
    FS.syncfs(false, function (err) {
      cafeSyncing = false;
      if (err) console.error('cafe: saving to the browser storage failed: ' + err);
      else Module.cafeSavedWrites = writes;
      Module._page_synced(writes, err ? 0 : 1);
    });
    return 1;
  };

  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState !== 'hidden' || cafeSyncing || !Module.calledRun) return;
      cafeSyncing = true;
      FS.syncfs(false, function (err) {
        cafeSyncing = false;
        if (err) console.error('cafe: saving to the browser storage failed: ' + err);
      });
    });
  }
}
