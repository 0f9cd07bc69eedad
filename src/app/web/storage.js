// The page's storage for the game, run inside the game's module before it starts: /data is a
// folder kept in IndexedDB. It is read in before main() runs; the game asks for copies back
// (engine::browser::PersistFiles) and a write counts as kept once its copy has completed.
// Where IndexedDB is refused (a private window) the folder is not mounted and the game plays
// on with preferences in memory, which it logs once.
(function () {
  'use strict';
  var storage = {
    mounted: false,
    reason: '',       // why it is not mounted
    syncing: false,   // a copy to IndexedDB is running
    pending: false,   // files changed since the last copy started
    timer: null,
    copies: 0,        // completed copies
    failures: 0,
    warned: false,
    waiters: [],

    /// Files changed: copy them now (urgent) or within two seconds.
    persist: function (urgent) {
      if (!this.mounted) return;
      this.pending = true;
      if (urgent) {
        this.flush();
      } else if (!this.timer) {
        var self = this;
        this.timer = setTimeout(function () { self.timer = null; self.flush(); }, 2000);
      }
    },

    flush: function () {
      if (!this.mounted || this.syncing) return;  // a running copy takes the rest afterwards
      if (!this.pending) { this.settle(); return; }
      var self = this;
      this.pending = false;
      this.syncing = true;
      FS.syncfs(false, function (err) {
        self.syncing = false;
        if (err) {
          self.failures++;
          self.pending = true;  // still not kept: the next request tries again
          if (!self.warned) {
            self.warned = true;
            console.warn('greasepaint: cannot save to IndexedDB: ' + (err.message || err));
            if (Module['greasepaintMessage']) {
              Module['greasepaintMessage']('Progress cannot be saved: this browser\'s storage is full or blocked. The game goes on, but it will not remember it.', true);
            }
          }
          self.release();  // nothing more will come of these writes until the next request
          return;
        }
        self.copies++;
        if (self.pending) self.flush(); else self.settle();
      });
    },

    settle: function () {
      if (!this.syncing && !this.pending) this.release();
    },

    release: function () {
      var waiters = this.waiters;
      this.waiters = [];
      waiters.forEach(function (resolve) { resolve(); });
    },

    /// Resolves once every write so far has reached IndexedDB (or could not).
    whenKept: function () {
      var self = this;
      return new Promise(function (resolve) {
        if (!self.mounted) { resolve(); return; }
        self.waiters.push(resolve);
        if (self.pending) self.flush(); else self.settle();
      });
    }
  };
  Module['greasepaintStorage'] = storage;

  Module['preRun'] = Module['preRun'] || [];
  if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
  Module['preRun'].push(function () {
    var done = false;
    function finish(error) {
      if (done) return;
      done = true;
      storage.mounted = !error;
      if (error) {
        storage.reason = error;
        try { FS.unmount('/data'); } catch (e) { /* never mounted */ }
        try { FS.rmdir('/data'); } catch (e) { /* never made */ }
      }
      removeRunDependency('greasepaint-storage');
    }
    addRunDependency('greasepaint-storage');
    // A blocked database may never answer: play on without it.
    setTimeout(function () { finish('IndexedDB did not answer'); }, 5000);
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      FS.syncfs(true, function (err) { finish(err ? String(err.message || err) : ''); });
    } catch (e) {
      finish(String(e.message || e));
    }
  });

  // Leaving the page: copy what is left while the browser still lets the page work.
  addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') storage.flush();
  });
  addEventListener('pagehide', function () { storage.flush(); });
})();
