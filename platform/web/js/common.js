// The web reader's script layer, first part: the namespace `QM` that the parts share, the
// numbers the core uses for its kinds and flags, the state every part reads, and small
// helpers for page elements.
//
// The script layer is a handful of plain scripts, joined in this order into the compiled
// core's loader (platform/web/CMakeLists.txt lists them):
//
//   common.js    this file
//   draw.js      the canvases: fonts and text, pictures, painting, the page's text
//   controls.js  the page's controls, their targets and the focus
//   keys.js      the keyboard: key codes, Ctrl+R, the window's keys to the core
//   menu.js      the drop-down menu
//   scroll.js    the scroll bar, the wheel and touch
//   sound.js     Web Audio
//   speech.js    the voice of "Read to me" (speech synthesis)
//   storage.js   the saved-state record in local storage, the lock, the offline copy
//                (the service worker) and the theme
//   window.js    the window's elements, and how they fill the viewport
//   bridge.js    the core's entry points, the timer, the start and the end, and `QMWeb`,
//                the object that the compiled core calls (see web_platform.cpp)
//
// Each part is one object on `QM` (`QM.draw`, `QM.controls`, ...); a part calls another's
// functions through that object when it runs, so the order only matters for `QM` itself.
// Emscripten's optimiser (Debian's 3.1.6) drops destructuring declarations: name each
// binding on its own (`const state = QM.state;`), never `const { state } = QM;`.

/* global QM_MANIFEST */
// eslint-disable-next-line no-var, no-unused-vars
var QM = (function () {
  'use strict';

  // ControlKind, as platform.h numbers it.
  const Kind = {
    EditField: 0,
    OwnerDrawButton: 1,
    BorderedOwnerDrawButton: 2,
    PushButton: 3,
    CheckBox: 4,
    IconButton: 5,
  };
  // The controls' colours, as platform/control_look.h has them (the page's CSS names the
  // same in its --qm- variables): the button face is the grey the icon pictures were drawn
  // on, the shadow is the ink of a disabled picture.
  const FACE = '#c0c0c0';
  const SHADOW = '#808080';

  const Text = { Centre: 0x1, Right: 0x2, VCentre: 0x4, SingleLine: 0x20, NoPrefix: 0x800 };
  const Scroll = {
    LineUp: 0,
    LineDown: 1,
    PageUp: 2,
    PageDown: 3,
    ThumbPosition: 4,
    ThumbTrack: 5,
    Top: 6,
    Bottom: 7,
    End: 8,
  };

  const manifest =
    typeof QM_MANIFEST !== 'undefined' ? QM_MANIFEST : { pictures: [], sounds: [], titles: {} };

  // What every part reads and some parts change.
  const state = {
    win: null, // the window's elements, while it exists (window.js)
    coreRunning: false,
    coreDead: false,
    dpr: 1, // the device pixel ratio the canvases are made for
    windowShown: false,
  };

  function el(tag, className, attributes) {
    const e = document.createElement(tag);
    if (className) {
      e.className = className;
    }
    if (attributes) {
      for (const k of Object.keys(attributes)) {
        e.setAttribute(k, attributes[k]);
      }
    }
    return e;
  }

  function place(e, left, top, width, height) {
    e.style.left = left + 'px';
    e.style.top = top + 'px';
    e.style.width = Math.max(0, width) + 'px';
    e.style.height = Math.max(0, height) + 'px';
  }

  // A text with the '&' mnemonic convention: the letter after a single '&' is underlined,
  // '&&' is one '&'.
  function parseMnemonic(text) {
    let shown = '';
    let underline = -1;
    for (let i = 0; i < text.length; i++) {
      if (text[i] === '&' && i + 1 < text.length) {
        i++;
        if (text[i] !== '&' && underline < 0) {
          underline = shown.length;
        }
      }
      shown += text[i];
    }
    return { shown, underline };
  }

  function mnemonicElement(tag, className, text) {
    const parsed = parseMnemonic(text);
    const shown = parsed.shown;
    const underline = parsed.underline;
    const e = el(tag, className);
    if (underline < 0) {
      e.textContent = shown;
    } else {
      e.append(shown.slice(0, underline));
      const u = el('u');
      u.textContent = shown[underline];
      e.append(u, shown.slice(underline + 1));
    }
    return { element: e, key: underline >= 0 ? shown[underline].toLowerCase() : '', shown };
  }

  function showNotice(text, action) {
    const desk = document.getElementById('qm-desk');
    const status = document.getElementById('qm-status');
    if (status) {
      status.hidden = false;
      status.textContent = text;
      if (action) {
        const b = el('button', 'qm-notice-action', { type: 'button' });
        b.textContent = action.label;
        b.addEventListener('click', action.run);
        status.append(' ', b);
        b.focus();
      }
    } else if (desk) {
      desk.textContent = text;
    }
  }

  function status(text) {
    const s = document.getElementById('qm-status');
    if (s) {
      s.textContent = text;
    }
  }

  return {
      Kind,
      FACE,
      SHADOW,
      Text,
      Scroll,
      manifest,
      state,
      el,
      place,
      parseMnemonic,
      mnemonicElement,
      showNotice,
      status,
  };
})();
