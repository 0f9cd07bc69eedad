// The game's calls into its page (engine/platform/Browser.cpp declares them), linked in with
// --js-library. The page's side of each lives in index.html and storage.js, on Module.
mergeInto(LibraryManager.library, {
  // Left, bottom, right, top: the page's env(safe-area-inset-*) in CSS pixels.
  greasepaint_inset: function (side) {
    var names = ['left', 'bottom', 'right', 'top'];
    return Module['greasepaintInset'] ? Module['greasepaintInset'](names[side]) : 0;
  },
  greasepaint_storage_mounted: function () {
    return Module['greasepaintStorage'] && Module['greasepaintStorage'].mounted ? 1 : 0;
  },
  greasepaint_persist: function (urgent) {
    if (Module['greasepaintStorage']) Module['greasepaintStorage'].persist(urgent !== 0);
  },
  greasepaint_can_vibrate: function () {
    return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
  },
  greasepaint_vibrate: function (ms) {
    try {
      return typeof navigator.vibrate === 'function' && navigator.vibrate(ms) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },
  greasepaint_trace_wanted: function () {
    return Module['greasepaintTrace'] ? 1 : 0;
  },
  greasepaint_trace_line: function (text, length) {
    Module['greasepaintTrace'](UTF8ToString(text, length));
  },
  greasepaint_frame_shown: function () {
    if (Module['greasepaintFrameShown']) Module['greasepaintFrameShown']();
  },
  greasepaint_run_ended: function (code) {
    if (Module['greasepaintEnded']) Module['greasepaintEnded'](code);
  },
  greasepaint_show_message: function (text) {
    if (Module['greasepaintMessage']) Module['greasepaintMessage'](UTF8ToString(text));
  }
});
