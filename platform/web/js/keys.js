// The web reader's keyboard: a key event as the core's virtual key code, the Ctrl+R of
// "Read to me", and the window's keys sent to the core from wherever the focus is (an
// answer field's keys are its own: controls.js offers them to the core first).

QM.keys = (function () {
  'use strict';

  const state = QM.state;

  const callCore = (fn) => QM.bridge.callCore(fn);

  const NAMED_KEYS = {
    Backspace: 0x08,
    Tab: 0x09,
    Enter: 0x0d,
    Shift: 0x10,
    Control: 0x11,
    Alt: 0x12,
    Pause: 0x13,
    CapsLock: 0x14,
    Escape: 0x1b,
    ' ': 0x20,
    PageUp: 0x21,
    PageDown: 0x22,
    End: 0x23,
    Home: 0x24,
    ArrowLeft: 0x25,
    ArrowUp: 0x26,
    ArrowRight: 0x27,
    ArrowDown: 0x28,
    Insert: 0x2d,
    Delete: 0x2e,
  };

  // The virtual key code of a key event, or 0 for a key without one.
  function virtualKey(e) {
    if (Object.prototype.hasOwnProperty.call(NAMED_KEYS, e.key)) {
      return NAMED_KEYS[e.key];
    }
    if (e.key && e.key.length === 1) {
      const ch = e.key.toUpperCase();
      if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
        return ch.charCodeAt(0);
      }
    }
    let m = /^Key([A-Z])$/.exec(e.code || '');
    if (m) {
      return m[1].charCodeAt(0);
    }
    m = /^Digit([0-9])$/.exec(e.code || '');
    if (m) {
      return m[1].charCodeAt(0);
    }
    m = /^F([0-9]{1,2})$/.exec(e.key || '');
    if (m && +m[1] >= 1 && +m[1] <= 24) {
      return 0x6f + +m[1];
    }
    return 0;
  }

  const KEY_CONTROL = 0x20000; // the core's flag for a key pressed with Ctrl

  // Ctrl+R (Cmd+R on a Mac's keyboard) turns "Read to me" on and off, as in the desktop
  // program, instead of reloading the page; send gives the core the key. Held down, the
  // key turns it over once. True when the key was this one.
  function readToMeShortcut(e, send) {
    const r = e.key === 'r' || e.key === 'R' || e.code === 'KeyR';
    if (!r || !(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey) {
      return false;
    }
    e.preventDefault();
    if (!e.repeat) {
      callCore(() => send(0x52 | KEY_CONTROL));
    }
    return true;
  }

  // Keys for the window itself: wherever the focus is, except in an answer field (which
  // has its own rule) and in the open menu.
  function onWindowKey(e) {
    if (!state.win || e.defaultPrevented) {
      return;
    }
    if (readToMeShortcut(e, (key) => Module._qm_keyDown(key))) {
      return;
    }
    if (e.altKey && !e.ctrlKey && !e.metaKey && e.key.toLowerCase() === state.win.menu.key) {
      e.preventDefault();
      state.win.menu.open(true);
      return;
    }
    if (e.key === 'F10' && !e.shiftKey && !e.ctrlKey && !e.altKey) {
      e.preventDefault();
      state.win.menu.open(true);
      return;
    }
    if (state.win.menu.isOpen()) {
      if (e.key === 'Escape') {
        e.preventDefault();
        state.win.menu.close(true);
      }
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey) {
      return;
    }
    const target = e.target;
    if (target && target.closest && target.closest('.qm-menubar')) {
      return;
    }
    if (target && target.tagName === 'INPUT' && target.type !== 'checkbox') {
      return;
    }
    const key = virtualKey(e);
    // Tab, Enter and Space stay the browser's: its focus is the real one, and a focused
    // button is pressed by the browser itself.
    if (key === 0x09 || key === 0x0d || key === 0x20) {
      return;
    }
    if (key !== 0 && callCore(() => Module._qm_keyDown(key))) {
      e.preventDefault();
    }
  }

  // The window's keys go to the core from wherever the focus is.
  function attachKeys() {
    document.addEventListener('keydown', onWindowKey);
  }

  return {
    virtualKey,
    readToMeShortcut,
    attachKeys,
  };
})();
