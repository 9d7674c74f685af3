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
  // Starts a copy of /data to IndexedDB; 0 when one is already under way or a refused copy is
  // waiting out its delay (the game asks again next frame).
  Module.cafeSync = function (writes) {
    if (cafeSyncing || !cafeSaveMayRetry()) return 0;
    cafeSyncing = true;
    FS.syncfs(false, function (err) {
      cafeSyncing = false;
      if (err) {
        cafeSaveRefused(err);
      } else {
        cafeSaveAccepted();
        Module.cafeSavedWrites = writes;
      }
      Module._page_synced(writes, err ? 0 : 1);
    });
    return 1;
  };

  // When the browser's storage refuses a copy (it is full, or a private window's quota is spent),
  // the copy is tried again after a delay that doubles with each refusal, from 1 s up to 30 s:
  // the game plays on and its store keeps every write, so the first copy that succeeds holds
  // them all. The trouble is said once in the console and once on screen until a copy succeeds.
  var cafeSaveTrouble = { refusals: 0, retryAt: 0, told: false };
  Module.cafeSaveRefusals = 0;  // every refused copy, for the browser test
  function cafeSaveMayRetry() {
    return Date.now() >= cafeSaveTrouble.retryAt;
  }
  function cafeSaveRefused(err) {
    ++Module.cafeSaveRefusals;
    var delay = Math.min(1000 * Math.pow(2, cafeSaveTrouble.refusals), 30000);
    ++cafeSaveTrouble.refusals;
    cafeSaveTrouble.retryAt = Date.now() + delay;
    if (cafeSaveTrouble.told) return;
    cafeSaveTrouble.told = true;
    console.error('cafe: saving to the browser storage failed: ' + err +
                  '; the game goes on and tries again later');
    cafeShowSaveNotice();
  }
  function cafeSaveAccepted() {
    if (cafeSaveTrouble.told) console.log('cafe: the saves are in the browser storage again');
    cafeSaveTrouble = { refusals: 0, retryAt: 0, told: false };
  }
  // A line over the game for a few seconds, readable on a phone held either way.
  function cafeShowSaveNotice() {
    Module.cafeSaveNotices = (Module.cafeSaveNotices || 0) + 1;
    if (typeof document === 'undefined' || !document.body) return;
    var notice = document.createElement('div');
    notice.id = 'cafe-save-notice';
    notice.setAttribute('role', 'status');
    notice.textContent = 'Progress cannot be saved right now: the browser\'s storage is full. ' +
                         'The game keeps trying.';
    notice.style.cssText = 'position:fixed;left:50%;top:12px;transform:translateX(-50%);' +
        'max-width:90vw;padding:10px 16px;border-radius:10px;background:rgba(20,20,28,0.88);' +
        'color:#fff;font:16px/1.3 sans-serif;text-align:center;z-index:10;pointer-events:none';
    document.body.appendChild(notice);
    setTimeout(function () { notice.remove(); }, 8000);
  }

  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState !== 'hidden' || cafeSyncing || !Module.calledRun) return;
      cafeSyncing = true;
      // Tried whatever the delay: the page may not get another chance.
      FS.syncfs(false, function (err) {
        cafeSyncing = false;
        if (err) cafeSaveRefused(err);
        else cafeSaveAccepted();
      });
    });
  }
}
