// The web reader's bridge to the compiled core: every call into the core's entry points
// (`Module._qm_*`, see web_main.cpp) goes through callCore, and after each event the
// core's idle loop (`qm_pump`) runs; the timer; the start, which waits for the typeface,
// the pictures and the reader's lock; the end; and `QMWeb`, the object whose functions the
// core calls (see web_platform.cpp).

/* global Module, UTF8ToString */
QM.bridge = (function () {
  'use strict';

  const state = QM.state;
  const showNotice = QM.showNotice;
  const status = QM.status;

  const timers = new Map(); // timer id -> timeout
  let pumpScheduled = false;
  let osVersion = [0, 0];
  let started = false;
  let lockHeld = false;
  let pageHidden = false;

  // ---- Calling the core ----------------------------------------------------------------------

  // A call that shows a page paints it at once (the core asks for the paint itself); the
  // faces of its owner-drawn buttons, and so their accessible names, are drawn before the
  // call returns, so that the new page is never seen with nameless buttons. A call made
  // while the core is running (a focus event, say) leaves that to the outermost one.
  let coreDepth = 0;
  function callCore(fn) {
    if (state.coreDead || !state.coreRunning) {
      return 0;
    }
    let result = 0;
    ++coreDepth;
    try {
      result = fn();
      if (coreDepth === 1) {
        QM.controls.flushDraws();
      }
    } catch (e) {
      state.coreDead = true;
      console.error('Quillmoor stopped:', e);
      showNotice('The reader has stopped because of an internal error. Reload the page to start it again.');
      return 0;
    } finally {
      --coreDepth;
    }
    requestPump();
    return result;
  }

  function requestPump() {
    if (!pumpScheduled && state.coreRunning && !state.coreDead) {
      pumpScheduled = true;
      setTimeout(runPump, 0);
    }
  }

  // A whole paint, after the events in hand.
  let repaintScheduled = false;
  function requestRepaint() {
    if (!repaintScheduled) {
      repaintScheduled = true;
      setTimeout(() => {
        repaintScheduled = false;
        callCore(() => Module._qm_repaint());
      }, 0);
    }
  }

  function runPump() {
    pumpScheduled = false;
    if (!state.coreRunning || state.coreDead) {
      return;
    }
    try {
      Module._qm_pump();
      QM.controls.flushDraws();
    } catch (e) {
      state.coreDead = true;
      console.error('Quillmoor stopped:', e);
      showNotice('The reader has stopped because of an internal error. Reload the page to start it again.');
    }
  }

  // ---- Message boxes -------------------------------------------------------------------------

  function boxText(text, caption) {
    return caption ? caption + '\n\n' + text : text;
  }

  function messageBox(text, caption) {
    window.alert(boxText(text, caption));
  }

  function confirmBox(text, caption) {
    return window.confirm(boxText(text, caption));
  }

  // ---- Timer and clock ------------------------------------------------------------------------

  // A timer fires every `milliseconds` until it is killed (the core kills its one-shot
  // timer as it fires).
  function setTimer(id, milliseconds) {
    killTimer(id);
    const fire = () => {
      timers.set(id, setTimeout(fire, milliseconds));
      callCore(() => Module._qm_timer(id));
    };
    timers.set(id, setTimeout(fire, milliseconds));
  }

  function killTimer(id) {
    const t = timers.get(id);
    if (t !== undefined) {
      clearTimeout(t);
      timers.delete(id);
    }
  }

  function killAllTimers() {
    for (const id of Array.from(timers.keys())) {
      killTimer(id);
    }
  }

  function tickCount() {
    return Math.floor(performance.timeOrigin + performance.now()) % 4294967296;
  }

  // ---- System version ----------------------------------------------------------------------------

  function versionFromUserAgent(ua) {
    const patterns = [
      /Windows NT (\d+)\.(\d+)/,
      /Mac OS X (\d+)[._](\d+)/,
      /CPU (?:iPhone )?OS (\d+)_(\d+)/,
      /Android (\d+)(?:\.(\d+))?/,
      /CrOS \S+ (\d+)\.(\d+)/,
    ];
    for (const p of patterns) {
      const m = p.exec(ua);
      if (m) {
        return [parseInt(m[1], 10), parseInt(m[2] || '0', 10)];
      }
    }
    return [0, 0];
  }

  function readOsVersion() {
    const data = navigator.userAgentData;
    if (data && typeof data.getHighEntropyValues === 'function') {
      return data
        .getHighEntropyValues(['platformVersion'])
        .then((v) => {
          const m = /^(\d+)(?:\.(\d+))?/.exec(v.platformVersion || '');
          return m ? [parseInt(m[1], 10), parseInt(m[2] || '0', 10)] : versionFromUserAgent(navigator.userAgent);
        })
        .catch(() => versionFromUserAgent(navigator.userAgent));
    }
    return Promise.resolve(versionFromUserAgent(navigator.userAgent));
  }

  // ---- Start and end ------------------------------------------------------------------------------

  function ended(exitCode) {
    state.coreRunning = false;
    QM.sound.stopSound();
    QM.storage.releaseLock();
    const desk = document.getElementById('qm-desk');
    if (desk) {
      desk.style.height = '';
    }
    if (!lockHeld) {
      showNotice('The book is open in another tab or window. Close it there, then reload this page.', {
        label: 'Try again',
        run: () => location.reload(),
      });
    } else if (!state.windowShown) {
      showNotice('The reader could not start.');
    } else if (!pageHidden) {
      showNotice('The book is closed. Your place has been kept.', {
        label: 'Open the book again',
        run: () => location.reload(),
      });
    }
  }

  function onPageHide() {
    pageHidden = true;
    if (state.coreRunning && !state.coreDead) {
      try {
        Module._qm_close(); // writes the saved state while the page can still keep it
      } catch (e) {
        console.error(e);
      }
    }
    QM.storage.releaseLock();
  }

  function boot() {
    if (started) {
      return;
    }
    started = true;
    state.dpr = window.devicePixelRatio || 1;
    status('Opening the book\u2026');
    QM.theme.start();
    const name = UTF8ToString(Module._qm_className());
    Promise.all([
      QM.storage.acquireLock(name),
      QM.draw.loadFonts(),
      readOsVersion(),
      QM.draw.loadFontFiles(),
    ]).then((results) => {
      const held = results[0];
      const version = results[2];
      QM.draw.giveFontFiles(results[3]);
      lockHeld = held;
      osVersion = version;
      QM.draw.makeUiFont();
      window.addEventListener('pagehide', onPageHide);
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') {
          callCore(() => Module._qm_checkpoint());
        }
      });
      window.addEventListener('pageshow', (e) => {
        if (e.persisted) {
          location.reload(); // the window was closed when the page was left
        }
      });
      for (const type of ['pointerdown', 'keydown']) {
        document.addEventListener(type, QM.sound.unlockAudio, { capture: true });
      }
      QM.window.watchViewport();
      state.coreRunning = true;
      let code = -1;
      try {
        code = Module._qm_start(held ? 1 : 0, osVersion[0], osVersion[1]);
      } catch (e) {
        state.coreDead = true;
        console.error('Quillmoor stopped:', e);
        showNotice('The reader could not start because of an internal error.');
        return;
      }
      if (code < 0) {
        requestPump();
      }
    });
  }

  // The first page is on the screen: what was fetched for it is measured (the test reads
  // the mark), and the site is kept for offline reading from now on.
  function firstPageShown() {
    if (typeof performance.mark === 'function') {
      performance.mark('qm-first-page');
    }
    QM.storage.registerWorker();
  }

  Module.onRuntimeInitialized = boot;

  return { callCore, requestPump, requestRepaint, runPump, killAllTimers, firstPageShown, messageBox, confirmBox, setTimer, killTimer, tickCount, ended };
})();

// The object the compiled core calls, one function for each platform call.
// eslint-disable-next-line no-var, no-unused-vars
var QMWeb = (function () {
  'use strict';

  const bridge = QM.bridge;
  const draw = QM.draw;
  const controls = QM.controls;
  const scroll = QM.scroll;
  const sound = QM.sound;
  const storage = QM.storage;
  const win = QM.window;

  return {
    messageBox: bridge.messageBox,
    confirm: bridge.confirmBox,
    screenHeight: win.screenHeight,
    createWindow: win.createWindow,
    showWindow: win.showWindow,
    destroyWindow: win.destroyWindow,
    requestPump: bridge.requestPump,
    beginPaint: draw.beginPaint,
    endPaint: draw.endPaint,
    createFont: draw.createFont,
    deleteFont: draw.deleteFont,
    defaultFontMetrics: draw.defaultFontMetrics,
    measureText: draw.measureText,
    drawText: draw.drawText,
    invertRect: draw.invertRect,
    loadBitmap: draw.loadBitmap,
    bitmapSize: draw.bitmapSize,
    drawBitmap: draw.drawBitmap,
    deleteBitmap: draw.deleteBitmap,
    createControl: controls.createControl,
    destroyControl: controls.destroyControl,
    showControl: controls.showControl,
    moveControl: controls.moveControl,
    focusControl: controls.focusControl,
    clickControl: controls.clickControl,
    enableControl: controls.enableControl,
    setEditLimit: controls.setEditLimit,
    getControlText: controls.getControlText,
    setCheck: controls.setCheck,
    getCheck: controls.getCheck,
    setButtonImage: controls.setButtonImage,
    showScrollBar: scroll.showScrollBar,
    scrollWindow: draw.scrollWindow,
    setTimer: bridge.setTimer,
    killTimer: bridge.killTimer,
    tickCount: bridge.tickCount,
    playSound: sound.playSound,
    stopSound: sound.stopSound,
    speak: (text, interrupt) => QM.speech.speak(text, interrupt),
    stopSpeaking: () => QM.speech.stopSpeaking(),
    speechAvailable: () => QM.speech.available(),
    stateExists: storage.stateExists,
    stateCreate: storage.stateCreate,
    stateRead: storage.stateRead,
    stateWrite: storage.stateWrite,
    settingsRead: storage.settingsRead,
    settingsWrite: storage.settingsWrite,
    ended: bridge.ended,
    // For the end-to-end test and for curious readers: what the page shows, as text, and
    // what the sound is doing.
    pageText: draw.pageText,
    repaint: () => {
      bridge.callCore(() => Module._qm_repaint());
      bridge.runPump();
    },
    soundState: sound.soundState,
    // For the tests: the layout dump of the page on show (where each piece of the page and
    // each control was put, as quillmoor-render --dump prints it), and a page shown at once
    // (paragraph; built-in screen when paragraph is 0; command -paragraph when it is
    // negative), the opening sequence stopped.
    layoutDump: () => {
      let text = '';
      bridge.callCore(() => {
        text = UTF8ToString(Module._qm_layoutDump());
      });
      bridge.runPump();
      return text;
    },
    showPage: (paragraph, screen) => {
      let shown = 0;
      bridge.callCore(() => {
        shown = Module._qm_showPage(paragraph, screen || 0);
      });
      bridge.runPump();
      return shown === 1;
    },
    speechState: () => QM.speech.speechState(),
    picturesPending: draw.picturesPending,
    theme: () => QM.theme.current(),
  };
})();
