// The web reader's storage: the saved-state record in the page's local storage, and the
// lock that lets one tab at a time hold the book.

/* global Module */
QM.storage = (function () {
  'use strict';

  const LOCK_WAIT_MS = 1500; // how long a reloaded page waits for its predecessor to let go

  let lockRelease = null;

  // ---- The saved-state record ------------------------------------------------------------------
  // Kept under the file's name in the page's local storage, as hexadecimal digits, byte for
  // byte the same record as the file of the desktop program.

  const memoryStorage = {
    data: new Map(),
    getItem(k) {
      return this.data.has(k) ? this.data.get(k) : null;
    },
    setItem(k, v) {
      this.data.set(k, String(v));
    },
  };
  let storage = null;

  function store() {
    if (!storage) {
      try {
        const s = window.localStorage;
        const probe = '__quillmoor_probe__';
        s.setItem(probe, '1');
        s.removeItem(probe);
        storage = s;
      } catch (e) {
        console.warn('Quillmoor: the progress cannot be kept after this page:', e.message);
        storage = memoryStorage;
      }
    }
    return storage;
  }

  function toHex(bytes) {
    let s = '';
    for (const b of bytes) {
      s += (b < 16 ? '0' : '') + b.toString(16);
    }
    return s;
  }

  function fromHex(text) {
    const n = Math.floor(text.length / 2);
    const bytes = new Uint8Array(n);
    let count = 0;
    for (let i = 0; i < n; i++) {
      const pair = text.substr(2 * i, 2);
      if (!/^[0-9a-fA-F]{2}$/.test(pair)) {
        break; // what follows a damaged digit is not read
      }
      bytes[count++] = parseInt(pair, 16);
    }
    return bytes.subarray(0, count);
  }

  function stateExists(name) {
    try {
      return store().getItem(name) !== null;
    } catch (e) {
      return false;
    }
  }

  function stateCreate(name) {
    try {
      store().setItem(name, '');
      return true;
    } catch (e) {
      return false;
    }
  }

  function stateRead(name) {
    try {
      const text = store().getItem(name);
      return text === null ? null : fromHex(text);
    } catch (e) {
      return null;
    }
  }

  // Writes at the start of the record; a longer record keeps its further bytes.
  function stateWrite(name, bytes) {
    try {
      const old = stateRead(name) || new Uint8Array(0);
      const merged = new Uint8Array(Math.max(old.length, bytes.length));
      merged.set(old);
      merged.set(bytes, 0);
      store().setItem(name, toHex(merged));
      return true;
    } catch (e) {
      console.warn('Quillmoor: the progress could not be kept:', e.message);
      return false;
    }
  }

  // ---- The reader's settings -------------------------------------------------------------------
  // The desktop program's settings file ("Read to me", the zoom), as its text, under a key
  // of its own beside the record. The page's zoom stays the browser's.

  const SETTINGS_KEY = 'Tavrel3Quillmoor.settings';

  function settingsRead() {
    try {
      return store().getItem(SETTINGS_KEY);
    } catch (e) {
      return null;
    }
  }

  function settingsWrite(text) {
    try {
      store().setItem(SETTINGS_KEY, text);
      return true;
    } catch (e) {
      console.warn('Quillmoor: the settings could not be kept:', e.message);
      return false;
    }
  }

  // ---- The lock: one tab at a time ---------------------------------------------------------------

  function acquireLock(name) {
    if (navigator.locks && typeof navigator.locks.request === 'function') {
      return new Promise((resolve) => {
        const controller = new AbortController();
        // A page that is being reloaded lets go of the lock as it goes, a moment after
        // this page asks for it; a tab that really holds the book does not.
        const timer = setTimeout(() => controller.abort(), LOCK_WAIT_MS);
        navigator.locks
          .request(name, { mode: 'exclusive', signal: controller.signal }, () => {
            clearTimeout(timer);
            resolve(true);
            return new Promise((release) => {
              lockRelease = release;
            });
          })
          .catch(() => resolve(false));
      });
    }
    return broadcastLock(name);
  }

  // Where the page has no locks: ask the other tabs over a channel whether one holds it.
  function broadcastLock(name) {
    if (typeof BroadcastChannel === 'undefined') {
      return Promise.resolve(true);
    }
    const channel = new BroadcastChannel('quillmoor-lock:' + name);
    let holding = false;
    let heldElsewhere = false;
    channel.onmessage = (e) => {
      if (e.data === 'who-holds' && holding) {
        channel.postMessage('held');
      } else if (e.data === 'held') {
        heldElsewhere = true;
      }
    };
    channel.postMessage('who-holds');
    return new Promise((resolve) => {
      setTimeout(() => {
        if (heldElsewhere) {
          channel.close();
          resolve(false);
          return;
        }
        holding = true;
        lockRelease = () => channel.close();
        resolve(true);
      }, 300);
    });
  }

  function releaseLock() {
    if (lockRelease) {
      const release = lockRelease;
      lockRelease = null;
      release();
    }
  }

  // ---- Offline ---------------------------------------------------------------------------------
  // The service worker keeps the site for reading offline. It is asked for once the first
  // page is drawn, so that its copying of the whole site does not hold up the first page.

  function registerWorker() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') {
      return;
    }
    navigator.serviceWorker.register('sw.js').catch((e) => {
      console.warn('Quillmoor: the book cannot be kept for reading offline:', e.message);
    });
  }

  return {
    stateExists,
    stateCreate,
    stateRead,
    stateWrite,
    settingsRead,
    settingsWrite,
    SETTINGS_KEY,
    acquireLock,
    releaseLock,
    registerWorker,
  };
})();

// The theme: day (dark text on a light page) or night (light text on a dark page). It
// follows the system's preference until the reader chooses one on the page; the choice is
// kept in local storage under a key of its own, beside the saved-state record.
QM.theme = (function () {
  'use strict';

  const KEY = 'Tavrel3Quillmoor.theme';
  const query = window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : null;
  let current = 'day';

  function stored() {
    try {
      const v = window.localStorage.getItem(KEY);
      return v === 'night' || v === 'day' ? v : null;
    } catch (e) {
      return null;
    }
  }

  function preferred() {
    return stored() || (query && query.matches ? 'night' : 'day');
  }

  function apply(name) {
    const changed = name !== current;
    current = name;
    document.documentElement.classList.toggle('qm-night', name === 'night');
    QM.draw.setTheme(name);
    showChoice();
    if (changed && QM.state.win) {
      QM.state.win.ctx.save();
      QM.state.win.ctx.fillStyle = QM.draw.paper();
      QM.state.win.ctx.fillRect(0, 0, QM.state.win.clientWidth, QM.state.win.clientHeight);
      QM.state.win.ctx.restore();
      QM.controls.redrawFaces();
      QM.bridge.callCore(() => Module._qm_repaint());
    }
  }

  // The button on the page says which theme it gives.
  function showChoice() {
    const win = QM.state.win;
    if (win && win.theme) {
      win.theme.setAttribute('aria-pressed', current === 'night' ? 'true' : 'false');
      win.theme.textContent = 'Night';
    }
  }

  function toggle() {
    const next = current === 'night' ? 'day' : 'night';
    try {
      window.localStorage.setItem(KEY, next);
    } catch (e) {
      console.warn('Quillmoor: the theme cannot be kept after this page:', e.message);
    }
    apply(next);
  }

  function start() {
    apply(preferred());
    if (query && typeof query.addEventListener === 'function') {
      query.addEventListener('change', () => {
        if (!stored()) {
          apply(preferred());
        }
      });
    }
  }

  return { start, toggle, showChoice, current: () => current, KEY };
})();
