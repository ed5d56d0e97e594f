// The web reader's script layer: everything the core's platform calls need from the
// browser. The compiled core calls `QMWeb.*` (see web_platform.cpp) and this layer calls
// the core's entry points (`Module._qm_*`, see web_main.cpp) for every event.
//
// The window is a set of page elements: a caption, a menu bar with one drop-down menu, the
// client area (a canvas that the core paints, with its controls as real elements on top),
// the icon bar's buttons and a scroll bar. The page's text is also kept, in reading order,
// in a visually hidden live region for assistive technology.
//
// Before the core starts, the typeface and every picture are loaded and decoded, and the
// reader's lock is taken: one tab at a time may hold the book.

/* global Module, QM_MANIFEST */
// eslint-disable-next-line no-unused-vars
var QMWeb = (function () {
  'use strict';

  const FAMILY = 'Quillmoor Sans';
  const UI_FONT_PX = 13; // the window's own font: menus, fields, check box, push buttons
  const CAPTION_HEIGHT = 22;
  const MENU_BAR_HEIGHT = 20;
  const BORDER = 1;
  const SCROLL_BAR_WIDTH = 17;
  const THUMB_MINIMUM = 8;
  const REPEAT_DELAY_MS = 400;
  const REPEAT_INTERVAL_MS = 50;
  const WHEEL_LINES_PER_NOTCH = 3;
  const WHEEL_NOTCH_PIXELS = 100;
  const TOUCH_LINE_PIXELS = 16;
  const LOCK_WAIT_MS = 1500; // how long a reloaded page waits for its predecessor to let go
  const FONT_WAIT_MS = 8000;

  // ControlKind, as platform.h numbers it.
  const Kind = {
    EditField: 0,
    OwnerDrawButton: 1,
    BorderedOwnerDrawButton: 2,
    PushButton: 3,
    CheckBox: 4,
    IconButton: 5,
  };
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
  // Accessible names for the icon bar's buttons, by their window text.
  const ICON_NAMES = {
    '?': 'Help',
    Rstrt: 'Restart',
    Info: 'Information',
    Rtrn: 'Return',
    Prev: 'Previous',
    Next: 'Next',
  };

  const manifest =
    typeof QM_MANIFEST !== 'undefined' ? QM_MANIFEST : { pictures: [], sounds: [], titles: {} };

  // ---- State -------------------------------------------------------------------------------

  let win = null; // the window's elements, while it exists
  let coreRunning = false;
  let coreDead = false;
  let dpr = 1;
  const fonts = new Map(); // handle -> font
  let nextFont = 1;
  let uiFont = null;
  const images = new Map(); // resource id -> decoded picture
  const bitmaps = new Map(); // handle -> resource id
  let nextBitmap = 1;
  const controls = new Map(); // handle -> control
  let nextControl = 1;
  const drawQueue = new Set(); // owner-drawn buttons whose faces need drawing
  const timers = new Map(); // timer id -> timeout
  let pumpScheduled = false;
  let measureContext = null;
  // What one paint of the main surface drew, in order: the page's reading order.
  let paintLog = null;
  let lastPageText = null;
  // What one owner-drawn button drew: its label.
  let labelLog = null;
  let lockRelease = null;
  let osVersion = [0, 0];

  // ---- Calling the core ----------------------------------------------------------------------

  function callCore(fn) {
    if (coreDead || !coreRunning) {
      return 0;
    }
    let result = 0;
    try {
      result = fn();
    } catch (e) {
      coreDead = true;
      console.error('Quillmoor stopped:', e);
      showNotice('The reader has stopped because of an internal error. Reload the page to start it again.');
      return 0;
    }
    requestPump();
    return result;
  }

  function requestPump() {
    if (!pumpScheduled && coreRunning && !coreDead) {
      pumpScheduled = true;
      setTimeout(runPump, 0);
    }
  }

  function runPump() {
    pumpScheduled = false;
    if (!coreRunning || coreDead) {
      return;
    }
    try {
      Module._qm_pump();
      flushDraws();
    } catch (e) {
      coreDead = true;
      console.error('Quillmoor stopped:', e);
      showNotice('The reader has stopped because of an internal error. Reload the page to start it again.');
    }
  }

  // ---- Small helpers -----------------------------------------------------------------------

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

  function makeCanvas(width, height) {
    const c = el('canvas', null, { 'aria-hidden': 'true' });
    sizeCanvas(c, width, height);
    return c;
  }

  function sizeCanvas(c, width, height) {
    width = Math.max(0, width);
    height = Math.max(0, height);
    c.width = Math.max(1, Math.round(width * dpr));
    c.height = Math.max(1, Math.round(height * dpr));
    c.style.width = width + 'px';
    c.style.height = height + 'px';
    const ctx = c.getContext('2d');
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.imageSmoothingEnabled = false;
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, width, height);
    return ctx;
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

  // The room the page gives the reader, as the height of a screen: the window takes 92% of
  // it and is three quarters as wide as high, so it fits both ways.
  function screenHeight() {
    const byHeight = window.innerHeight;
    const byWidth = Math.floor(((window.innerWidth - 40) * 100 * 100) / (75 * 92));
    return Math.max(1, Math.min(byHeight, byWidth));
  }

  // ---- Fonts and text ------------------------------------------------------------------------

  function fontCss(px, bold) {
    return (bold ? 'bold ' : 'normal ') + px + 'px "' + FAMILY + '", "DejaVu Sans", sans-serif';
  }

  function measurer() {
    if (!measureContext) {
      measureContext = document.createElement('canvas').getContext('2d');
    }
    return measureContext;
  }

  function makeFont(px, bold) {
    const css = fontCss(px, bold);
    const ctx = measurer();
    ctx.font = css;
    const m = ctx.measureText('Hg');
    const ascent = Math.ceil(
      m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.93,
    );
    const descent = Math.ceil(
      m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.24,
    );
    return { css, px, bold, ascent, descent, height: ascent + descent };
  }

  function createFont(height, weight) {
    let px = Math.abs(height);
    if (px === 0) {
      px = UI_FONT_PX;
    }
    px = Math.min(400, Math.max(4, px));
    const handle = nextFont++;
    fonts.set(handle, makeFont(px, weight >= 600));
    return handle;
  }

  function deleteFont(handle) {
    fonts.delete(handle);
  }

  function fontOf(handle) {
    return fonts.get(handle) || uiFont;
  }

  function textWidth(font, text) {
    if (!text) {
      return 0;
    }
    const ctx = measurer();
    ctx.font = font.css;
    return Math.ceil(ctx.measureText(text).width - 1e-3);
  }

  function defaultFontMetrics() {
    // The average character width as desktop systems count it: the 52 letters' width
    // divided by 26, plus one, halved.
    const w = textWidth(uiFont, 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ');
    return { height: uiFont.height, averageCharWidth: Math.floor((Math.floor(w / 26) + 1) / 2) };
  }

  function measureText(handle, text) {
    const font = fontOf(handle);
    return { width: textWidth(font, text), height: font.height };
  }

  function surfaceContext(surface) {
    if (surface === 0) {
      return win ? win.ctx : null;
    }
    const c = controls.get(surface);
    return c && c.ctx ? c.ctx : null;
  }

  function logText(surface, text, left, top, bottom) {
    if (surface === 0) {
      if (paintLog) {
        paintLog.push({ kind: 'text', text, left, top, height: bottom - top });
      }
    } else if (labelLog && labelLog.surface === surface) {
      labelLog.parts.push(text);
    }
  }

  function drawText(surface, handle, text, left, top, right, bottom, flags) {
    const ctx = surfaceContext(surface);
    if (!ctx) {
      return;
    }
    const font = fontOf(handle);
    let lines;
    let underline = -1;
    if (flags & Text.SingleLine) {
      lines = [text.replace(/[\r\n]/g, '')];
    } else {
      lines = text.split(/\r\n|\r|\n/);
    }
    if (!(flags & Text.NoPrefix)) {
      const parsed = lines.map(parseMnemonic);
      lines = parsed.map((p) => p.shown);
      underline = parsed[0].underline;
    }
    logText(surface, lines.join(' '), left, top, bottom);

    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, right - left, bottom - top);
    ctx.clip();
    ctx.font = font.css;
    ctx.fillStyle = '#000';
    ctx.textBaseline = 'alphabetic';
    let y = top;
    if (flags & Text.SingleLine && flags & Text.VCentre) {
      y = Math.floor((top + bottom - font.height) / 2);
    }
    lines.forEach((line, i) => {
      const w = textWidth(font, line);
      let x = left;
      if (flags & Text.Centre) {
        x = Math.floor((left + right - w) / 2);
      } else if (flags & Text.Right) {
        x = right - w;
      }
      ctx.fillText(line, x, y + font.ascent);
      if (i === 0 && underline >= 0) {
        const ux = x + textWidth(font, line.slice(0, underline));
        const uw = textWidth(font, line.slice(underline, underline + 1));
        ctx.fillRect(ux, y + font.ascent + 1, uw, 1);
      }
      y += font.height;
    });
    ctx.restore();
  }

  function invertRect(surface, left, top, right, bottom) {
    const ctx = surfaceContext(surface);
    if (!ctx || right <= left || bottom <= top) {
      return;
    }
    ctx.save();
    ctx.globalCompositeOperation = 'difference';
    ctx.fillStyle = '#fff';
    ctx.fillRect(left, top, right - left, bottom - top);
    ctx.restore();
  }

  // ---- Pictures ------------------------------------------------------------------------------

  function loadBitmap(resourceId) {
    if (!images.has(resourceId)) {
      return 0;
    }
    const handle = nextBitmap++;
    bitmaps.set(handle, resourceId);
    return handle;
  }

  function bitmapSize(handle) {
    const id = bitmaps.get(handle);
    const image = id !== undefined ? images.get(id) : undefined;
    return image ? { width: image.width, height: image.height } : null;
  }

  function pictureTitle(id) {
    return (manifest.titles && manifest.titles[id]) || '';
  }

  // Copies the picture's top left width by height pixels, as they are: a picture is never
  // scaled.
  function blit(ctx, id, x, y, width, height) {
    const image = images.get(id);
    if (!image) {
      return;
    }
    const w = Math.min(width, image.width);
    const h = Math.min(height, image.height);
    if (w <= 0 || h <= 0) {
      return;
    }
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(image, 0, 0, w, h, x, y, w, h);
  }

  function drawBitmap(surface, handle, x, y, width, height) {
    const ctx = surfaceContext(surface);
    const id = bitmaps.get(handle);
    if (!ctx || id === undefined) {
      return;
    }
    blit(ctx, id, x, y, width, height);
    if (surface === 0 && paintLog) {
      paintLog.push({ kind: 'picture', id, left: x, top: y, height: 0 });
    } else if (labelLog && labelLog.surface === surface) {
      labelLog.pictures.push(id);
    }
  }

  function deleteBitmap(handle) {
    bitmaps.delete(handle);
  }

  function decodePicture(id) {
    const url = 'pictures/' + id + '.bmp';
    return fetch(url)
      .then((response) => {
        if (!response.ok) {
          throw new Error(url + ': ' + response.status);
        }
        return response.blob();
      })
      .then((blob) => {
        if (typeof createImageBitmap === 'function') {
          return createImageBitmap(blob, {
            premultiplyAlpha: 'none',
            colorSpaceConversion: 'none',
          });
        }
        return new Promise((resolve, reject) => {
          const img = new Image();
          img.onload = () => resolve(img);
          img.onerror = () => reject(new Error(url + ': cannot decode'));
          img.src = URL.createObjectURL(blob);
        });
      })
      .then((image) => {
        images.set(id, image);
      })
      .catch((e) => console.warn('Quillmoor: picture', id, 'is missing:', e.message));
  }

  function loadPictures(progress) {
    let done = 0;
    const all = manifest.pictures.map((id) =>
      decodePicture(id).then(() => {
        done++;
        progress(done, manifest.pictures.length);
      }),
    );
    return Promise.all(all);
  }

  // ---- The window ----------------------------------------------------------------------------

  function createWindow(title, left, top, right, bottom, menuTitle, items) {
    const desk = document.getElementById('qm-desk');
    if (!desk || win) {
      return null;
    }
    const width = Math.max(right - left, 2 * SCROLL_BAR_WIDTH + 2 * BORDER);
    const height = Math.max(bottom - top, CAPTION_HEIGHT + MENU_BAR_HEIGHT + 2 * SCROLL_BAR_WIDTH);
    const clientWidth = width - 2 * BORDER - SCROLL_BAR_WIDTH;
    const clientHeight = height - 2 * BORDER - CAPTION_HEIGHT - MENU_BAR_HEIGHT;

    const frame = el('section', 'qm-window', { 'aria-label': title, 'aria-hidden': 'true' });
    frame.style.visibility = 'hidden';
    place(frame, left, top, width, height);
    desk.style.height = top + height + 'px';

    const caption = el('h1', 'qm-caption');
    caption.textContent = title;
    document.title = title;

    const menubar = el('div', 'qm-menubar', { role: 'menubar', 'aria-label': 'Menu bar' });
    const menu = buildMenu(menuTitle, items);
    menubar.append(menu.title, menu.popup);

    const body = el('div', 'qm-body');
    body.style.height = clientHeight + 'px';
    const client = el('div', 'qm-client', { tabindex: '-1' });
    place(client, 0, 0, clientWidth, clientHeight);
    const canvas = makeCanvas(clientWidth, clientHeight);
    canvas.className = 'qm-canvas';
    const pageText = el('div', 'qm-page-text qm-visually-hidden', {
      'aria-live': 'polite',
      role: 'region',
      'aria-label': 'Page',
    });
    const layer = el('div', 'qm-controls');
    const iconbar = el('div', 'qm-iconbar', { role: 'toolbar', 'aria-label': 'Icon bar' });
    client.append(canvas, pageText, layer, iconbar);
    // An element with hidden overflow can still be scrolled by focus; it must never be.
    client.addEventListener('scroll', () => {
      client.scrollTop = 0;
      client.scrollLeft = 0;
    });

    const bar = buildScrollBar(clientHeight);
    place(bar.element, clientWidth, 0, SCROLL_BAR_WIDTH, clientHeight);
    body.append(client, bar.element);
    frame.append(caption, menubar, body);
    desk.append(frame);

    win = {
      frame,
      client,
      canvas,
      ctx: canvas.getContext('2d'),
      pageText,
      layer,
      iconbar,
      menu,
      bar,
      clientWidth,
      clientHeight,
      clip: null,
    };
    attachInput(client, body);
    return { width: clientWidth, height: clientHeight };
  }

  function showWindow() {
    if (!win) {
      return;
    }
    const status = document.getElementById('qm-status');
    if (status) {
      status.hidden = true;
    }
    win.frame.style.visibility = '';
    win.frame.removeAttribute('aria-hidden');
    windowShown = true;
  }

  function destroyWindow() {
    if (!win) {
      return;
    }
    for (const handle of Array.from(controls.keys())) {
      destroyControl(handle);
    }
    for (const id of Array.from(timers.keys())) {
      killTimer(id);
    }
    win.bar.stop();
    win.frame.remove();
    win = null;
  }

  // ---- Painting ------------------------------------------------------------------------------

  function beginPaint(left, top, right, bottom) {
    if (!win) {
      return;
    }
    const ctx = win.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, Math.max(0, right - left), Math.max(0, bottom - top));
    ctx.clip();
    ctx.fillStyle = '#fff';
    ctx.fillRect(left, top, right - left, bottom - top);
    win.clip = true;
    paintLog = [];
  }

  function endPaint() {
    if (!win || !win.clip) {
      return;
    }
    win.ctx.restore();
    win.clip = null;
    publishPageText(paintLog);
    paintLog = null;
  }

  // Fills the live region with what the paint drew, in the order of the page: what is
  // drawn at one top is one line; a line that follows the one before by its height and one
  // pixel is the same text wrapped (the layout leaves that pixel only when text wraps), so
  // it goes on the same paragraph; any other step starts a new one. A paint draws the whole
  // page, so a scroll or a second pass gives the same text and announces nothing again.
  function publishPageText(log) {
    if (!win || !log) {
      return;
    }
    const lines = [];
    let line = null;
    for (const entry of log) {
      let text = entry.text;
      if (entry.kind === 'picture') {
        const title = pictureTitle(entry.id);
        if (!title) {
          continue;
        }
        text = ' Picture: ' + title + '. ';
      }
      if (line && entry.top === line.top) {
        line.text += text;
        line.height = Math.max(line.height, entry.height);
        line.picture = line.picture || entry.kind === 'picture';
      } else {
        line = { text, top: entry.top, height: entry.height, picture: entry.kind === 'picture' };
        lines.push(line);
      }
    }
    const paragraphs = [];
    let previous = null;
    for (const l of lines) {
      const wrapped =
        previous && !previous.picture && !l.picture && l.top === previous.top + previous.height + 1;
      if (wrapped) {
        paragraphs[paragraphs.length - 1] += ' ' + l.text;
      } else {
        paragraphs.push(l.text);
      }
      previous = l;
    }
    const shown = paragraphs.map((p) => p.replace(/\s+/g, ' ').trim()).filter((p) => p.length > 0);
    const text = shown.join('\n');
    if (text !== lastPageText) {
      lastPageText = text;
      win.pageText.textContent = '';
      for (const l of shown) {
        const p = el('p');
        p.textContent = l;
        win.pageText.append(p);
      }
    }
  }

  // Moves the pixels inside the area by dy, and the controls that touch it with them.
  function scrollWindow(dy, left, top, right, bottom) {
    if (!win) {
      return;
    }
    const height = bottom - top;
    const width = right - left;
    if (Math.abs(dy) < height) {
      const ctx = win.ctx;
      const sourceTop = dy < 0 ? top - dy : top;
      const rows = height - Math.abs(dy);
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.drawImage(
        win.canvas,
        Math.round(left * dpr),
        Math.round(sourceTop * dpr),
        Math.round(width * dpr),
        Math.round(rows * dpr),
        Math.round(left * dpr),
        Math.round((sourceTop + dy) * dpr),
        Math.round(width * dpr),
        Math.round(rows * dpr),
      );
      ctx.restore();
    }
    for (const c of controls.values()) {
      const r = c.rect;
      if (r.left < right && r.right > left && r.top < bottom && r.bottom > top) {
        r.top += dy;
        r.bottom += dy;
        positionControl(c);
      }
    }
  }

  // ---- Controls --------------------------------------------------------------------------------

  function createControl(kind, id, text, left, top, right, bottom) {
    if (!win) {
      return 0;
    }
    const handle = nextControl++;
    const c = {
      handle,
      kind,
      id,
      text,
      rect: { left, top, right, bottom },
      visible: true,
      enabled: true,
      element: null,
      input: null,
      canvas: null,
      ctx: null,
      label: null,
      bitmap: 0,
      drawnWidth: -1,
      drawnHeight: -1,
    };
    switch (kind) {
      case Kind.EditField:
        makeEditField(c);
        break;
      case Kind.OwnerDrawButton:
      case Kind.BorderedOwnerDrawButton:
        makeOwnerDrawButton(c);
        break;
      case Kind.PushButton:
        makePushButton(c);
        break;
      case Kind.CheckBox:
        makeCheckBox(c);
        break;
      case Kind.IconButton:
        makeIconButton(c);
        break;
      default:
        return 0;
    }
    c.element.dataset.controlId = String(id);
    controls.set(handle, c);
    (kind === Kind.IconButton ? win.iconbar : win.layer).append(c.element);
    positionControl(c);
    return handle;
  }

  function innerSize(c) {
    const w = c.rect.right - c.rect.left;
    const h = c.rect.bottom - c.rect.top;
    // A bordered control's own area lies inside its one-pixel border.
    const b = c.kind === Kind.BorderedOwnerDrawButton ? 2 : 0;
    return { width: Math.max(0, w - b), height: Math.max(0, h - b) };
  }

  function positionControl(c) {
    const r = c.rect;
    place(c.element, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (c.canvas) {
      const size = innerSize(c);
      if (size.width !== c.drawnWidth || size.height !== c.drawnHeight) {
        c.drawnWidth = size.width;
        c.drawnHeight = size.height;
        c.ctx = sizeCanvas(c.canvas, size.width, size.height);
        if (c.kind === Kind.IconButton) {
          drawIcon(c);
        } else {
          queueDraw(c);
        }
      }
    }
  }

  function queueDraw(c) {
    drawQueue.add(c.handle);
    requestPump();
  }

  // Lets the core draw the faces of the owner-drawn buttons that need it; what a face shows
  // in text becomes the button's accessible label.
  function flushDraws() {
    if (drawQueue.size === 0) {
      return;
    }
    const handles = Array.from(drawQueue);
    drawQueue.clear();
    for (const handle of handles) {
      const c = controls.get(handle);
      if (!c || !win) {
        continue;
      }
      if (!c.visible) {
        drawQueue.add(handle); // drawn when it is shown
        continue;
      }
      const size = innerSize(c);
      c.ctx.save();
      c.ctx.fillStyle = '#fff';
      c.ctx.fillRect(0, 0, size.width, size.height);
      c.ctx.restore();
      labelLog = { surface: handle, parts: [], pictures: [] };
      try {
        Module._qm_drawItem(handle, c.id, size.width, size.height);
      } finally {
        const log = labelLog;
        labelLog = null;
        setButtonLabel(c, log);
      }
    }
  }

  function setButtonLabel(c, log) {
    let label = log.parts.join(' ').replace(/\s+/g, ' ').trim();
    if (!label && log.pictures.length > 0) {
      const title = pictureTitle(log.pictures[0]);
      label = title ? 'Picture: ' + title : 'Picture ' + log.pictures[0];
    }
    if (c.label.textContent !== label) {
      c.label.textContent = label;
    }
  }

  function commandOnClick(c, event) {
    // A second click of a double click would land on whatever the first click's page put
    // under the pointer; only single clicks (and the keyboard's, detail 0) choose.
    if (event.detail > 1 && c.kind !== Kind.IconButton) {
      return;
    }
    if (!controls.has(c.handle)) {
      return;
    }
    callCore(() => Module._qm_command(c.id, 0));
  }

  function makeOwnerDrawButton(c) {
    const b = el('button', 'qm-control qm-hotword', { type: 'button' });
    if (c.kind === Kind.BorderedOwnerDrawButton) {
      b.classList.add('qm-bordered');
    }
    c.label = el('span', 'qm-visually-hidden qm-label');
    c.canvas = makeCanvas(0, 0);
    b.append(c.label, c.canvas);
    b.addEventListener('click', (e) => commandOnClick(c, e));
    c.element = b;
  }

  function makePushButton(c) {
    const b = el('button', 'qm-control qm-push', { type: 'button' });
    b.textContent = parseMnemonic(c.text).shown;
    const bold = Array.from(fonts.values()).find((f) => f.bold);
    b.style.font = bold ? bold.css : fontCss(UI_FONT_PX, true);
    b.addEventListener('click', (e) => commandOnClick(c, e));
    c.element = b;
  }

  function makeCheckBox(c) {
    const label = el('label', 'qm-control qm-checkbox');
    const input = el('input', null, { type: 'checkbox' });
    const span = el('span');
    span.textContent = parseMnemonic(c.text).shown;
    label.append(input, span);
    input.addEventListener('click', () => {
      if (controls.has(c.handle)) {
        callCore(() => Module._qm_command(c.id, 0));
      }
    });
    c.element = label;
    c.input = input;
  }

  function makeEditField(c) {
    const input = el('input', 'qm-control qm-edit', {
      type: 'text',
      autocomplete: 'off',
      autocapitalize: 'off',
      spellcheck: 'false',
      'aria-label': 'Your answer',
    });
    input.value = c.text;
    // Every key is first offered to the core: Tab and Enter commit the answer, Up and
    // Down scroll the page; what it does not use goes to the field.
    input.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.isComposing) {
        return;
      }
      const key = virtualKey(e);
      if (key === 0 || !controls.has(c.handle)) {
        return;
      }
      if (callCore(() => Module._qm_editKey(c.id, key))) {
        e.preventDefault();
      }
    });
    c.element = input;
    c.input = input;
  }

  function makeIconButton(c) {
    const b = el('button', 'qm-icon', { type: 'button' });
    const name = ICON_NAMES[c.text] || c.text;
    b.setAttribute('aria-label', name);
    b.title = name;
    c.canvas = makeCanvas(0, 0);
    b.append(c.canvas);
    b.addEventListener('click', (e) => commandOnClick(c, e));
    c.element = b;
  }

  function drawIcon(c) {
    const size = innerSize(c);
    const ctx = c.ctx;
    ctx.save();
    ctx.clearRect(0, 0, size.width, size.height);
    ctx.restore();
    const id = bitmaps.get(c.bitmap);
    const image = id !== undefined ? images.get(id) : undefined;
    if (image) {
      // The picture sits in the middle of the button.
      const x = Math.floor((size.width - image.width) / 2);
      const y = Math.floor((size.height - image.height) / 2);
      blit(ctx, id, x, y, image.width, image.height);
    }
  }

  function destroyControl(handle) {
    const c = controls.get(handle);
    if (!c) {
      return;
    }
    controls.delete(handle);
    drawQueue.delete(handle);
    const hadFocus = c.element.contains(document.activeElement);
    c.element.remove();
    if (hadFocus && win) {
      // The keyboard goes back to the window itself.
      win.client.focus({ preventScroll: true });
    }
  }

  function showControl(handle, visible) {
    const c = controls.get(handle);
    if (!c || c.visible === visible) {
      return;
    }
    c.visible = visible;
    c.element.style.display = visible ? '' : 'none';
    if (visible && drawQueue.has(handle)) {
      requestPump();
    }
  }

  function moveControl(handle, left, top, right, bottom) {
    const c = controls.get(handle);
    if (!c) {
      return;
    }
    c.rect = { left, top, right, bottom };
    positionControl(c);
  }

  function focusControl(handle) {
    const c = controls.get(handle);
    if (!c || !win || win.menu.isOpen()) {
      return;
    }
    const target = c.input || c.element;
    if (document.activeElement !== target) {
      target.focus({ preventScroll: true });
    }
  }

  function enableControl(handle, enabled) {
    const c = controls.get(handle);
    if (!c) {
      return;
    }
    c.enabled = enabled;
    (c.input || c.element).disabled = !enabled;
    c.element.classList.toggle('qm-disabled', !enabled);
  }

  function setEditLimit(handle, maxChars) {
    const c = controls.get(handle);
    if (!c || !c.input || c.kind !== Kind.EditField) {
      return;
    }
    if (maxChars > 0) {
      c.input.maxLength = maxChars;
    } else {
      c.input.removeAttribute('maxlength');
    }
  }

  function getControlText(handle) {
    const c = controls.get(handle);
    if (!c) {
      return null;
    }
    return c.kind === Kind.EditField ? c.input.value : c.text;
  }

  function setCheck(handle, checked) {
    const c = controls.get(handle);
    if (c && c.kind === Kind.CheckBox) {
      c.input.checked = checked;
    }
  }

  function getCheck(handle) {
    const c = controls.get(handle);
    return !!(c && c.kind === Kind.CheckBox && c.input.checked);
  }

  function setButtonImage(handle, bitmap) {
    const c = controls.get(handle);
    if (!c || c.kind !== Kind.IconButton) {
      return;
    }
    c.bitmap = bitmap;
    if (c.ctx) {
      drawIcon(c);
    }
  }

  // ---- Menu ------------------------------------------------------------------------------------

  function buildMenu(menuTitle, items) {
    const titleParts = mnemonicElement('button', 'qm-menu-title', menuTitle || 'Menu');
    const title = titleParts.element;
    title.type = 'button';
    title.setAttribute('role', 'menuitem');
    title.setAttribute('aria-haspopup', 'menu');
    title.setAttribute('aria-expanded', 'false');
    const popup = el('div', 'qm-menu', { role: 'menu', 'aria-label': titleParts.shown });
    popup.hidden = true;
    const entries = items.map((item) => {
      const parts = mnemonicElement('button', 'qm-menu-item', item.text);
      parts.element.type = 'button';
      parts.element.setAttribute('role', 'menuitem');
      parts.element.tabIndex = -1;
      parts.element.addEventListener('click', () => choose(item.id));
      parts.element.addEventListener('mouseenter', () => parts.element.focus());
      popup.append(parts.element);
      return { id: item.id, key: parts.key, element: parts.element };
    });
    let returnFocus = null;

    function isOpen() {
      return !popup.hidden;
    }
    function open(focusFirst) {
      if (isOpen()) {
        return;
      }
      returnFocus = document.activeElement;
      popup.hidden = false;
      title.setAttribute('aria-expanded', 'true');
      title.classList.add('qm-open');
      if (focusFirst && entries.length > 0) {
        entries[0].element.focus();
      }
    }
    function close(restoreFocus) {
      if (!isOpen()) {
        return;
      }
      popup.hidden = true;
      title.setAttribute('aria-expanded', 'false');
      title.classList.remove('qm-open');
      if (restoreFocus) {
        const target = returnFocus && document.contains(returnFocus) ? returnFocus : win && win.client;
        if (target) {
          target.focus({ preventScroll: true });
        }
      }
      returnFocus = null;
    }
    function choose(id) {
      close(true);
      // The command arrives once the menu has closed.
      callCore(() => Module._qm_command(id, 0));
    }
    function move(step) {
      const i = entries.findIndex((e) => e.element === document.activeElement);
      const next = (i + step + entries.length) % entries.length;
      entries[next < 0 ? 0 : next].element.focus();
    }

    title.addEventListener('click', () => (isOpen() ? close(true) : open(false)));
    title.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowDown' || e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        e.stopPropagation();
        open(true);
      }
    });
    popup.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'ArrowDown') {
        move(1);
      } else if (e.key === 'ArrowUp') {
        move(-1);
      } else if (e.key === 'Home') {
        entries[0].element.focus();
      } else if (e.key === 'End') {
        entries[entries.length - 1].element.focus();
      } else if (e.key === 'Escape' || (e.key === 'F10' && !e.shiftKey)) {
        close(true);
      } else if (e.key === 'Tab') {
        close(false);
        return;
      } else if (e.key === 'Enter' || e.key === ' ') {
        const entry = entries.find((x) => x.element === document.activeElement);
        if (entry) {
          choose(entry.id);
        }
      } else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey) {
        const entry = entries.find((x) => x.key === e.key.toLowerCase());
        if (entry) {
          choose(entry.id);
        } else {
          return;
        }
      } else {
        return;
      }
      e.preventDefault();
    });
    document.addEventListener('pointerdown', (e) => {
      if (isOpen() && !popup.contains(e.target) && !title.contains(e.target)) {
        close(false);
      }
    });
    return { title, popup, open, close, isOpen, key: titleParts.key };
  }

  // ---- Scroll bar ------------------------------------------------------------------------------

  function buildScrollBar(height) {
    const element = el('div', 'qm-scrollbar', {
      role: 'scrollbar',
      'aria-orientation': 'vertical',
      'aria-label': 'Page position',
      'aria-valuemin': '0',
      'aria-valuemax': '0',
      'aria-valuenow': '0',
    });
    const up = el('div', 'qm-sb-arrow qm-sb-up', { 'aria-hidden': 'true' });
    const track = el('div', 'qm-sb-track');
    const thumb = el('div', 'qm-sb-thumb');
    const down = el('div', 'qm-sb-arrow qm-sb-down', { 'aria-hidden': 'true' });
    track.append(thumb);
    element.append(up, track, down);
    place(up, 0, 0, SCROLL_BAR_WIDTH, SCROLL_BAR_WIDTH);
    place(down, 0, height - SCROLL_BAR_WIDTH, SCROLL_BAR_WIDTH, SCROLL_BAR_WIDTH);
    const trackLength = Math.max(0, height - 2 * SCROLL_BAR_WIDTH);
    place(track, 0, SCROLL_BAR_WIDTH, SCROLL_BAR_WIDTH, trackLength);

    const info = { minimum: 0, maximum: 100, page: 0, position: 0, enabled: false };
    const geometry = { top: 0, size: 0 };
    let repeat = null;
    let drag = null;

    function maximumPosition() {
      const top = info.maximum - Math.max(info.page - 1, 0);
      return Math.max(top, info.minimum);
    }
    function thumbSize() {
      const span = info.maximum - info.minimum + 1;
      const size = span > 0 ? Math.floor((trackLength * info.page) / span) : trackLength;
      return Math.min(trackLength, Math.max(THUMB_MINIMUM, size));
    }
    function thumbTopFor(position) {
      const range = maximumPosition() - info.minimum;
      const room = trackLength - geometry.size;
      if (range <= 0 || room <= 0) {
        return 0;
      }
      return Math.round(((position - info.minimum) * room) / range);
    }
    function render() {
      element.classList.toggle('qm-disabled', !info.enabled);
      element.setAttribute('aria-valuemin', String(info.minimum));
      element.setAttribute('aria-valuemax', String(maximumPosition()));
      element.setAttribute('aria-valuenow', String(info.position));
      if (!info.enabled) {
        element.setAttribute('aria-disabled', 'true');
        thumb.style.display = 'none';
        return;
      }
      element.removeAttribute('aria-disabled');
      geometry.size = thumbSize();
      if (!drag) {
        geometry.top = thumbTopFor(info.position);
      }
      thumb.style.display = '';
      place(thumb, 0, geometry.top, SCROLL_BAR_WIDTH, geometry.size);
    }
    function show(minimum, maximum, page, position, enabled) {
      Object.assign(info, { minimum, maximum, page, position, enabled });
      render();
    }
    function send(request) {
      callCore(() => Module._qm_vscroll(request));
    }
    function stop() {
      if (repeat) {
        clearTimeout(repeat);
        repeat = null;
      }
    }
    // Holding an arrow or the track repeats the request, as long as `more` says so.
    function hold(request, more) {
      stop();
      send(request);
      const again = (delay) => {
        repeat = setTimeout(() => {
          if (more && !more()) {
            stop();
            return;
          }
          send(request);
          again(REPEAT_INTERVAL_MS);
        }, delay);
      };
      again(REPEAT_DELAY_MS);
    }
    function onArrow(request) {
      return (e) => {
        if (!info.enabled || e.button !== 0) {
          return;
        }
        e.preventDefault();
        e.currentTarget.setPointerCapture(e.pointerId);
        e.currentTarget.classList.add('qm-pressed');
        hold(request);
      };
    }
    function release(e) {
      e.currentTarget.classList.remove('qm-pressed');
      stop();
    }
    up.addEventListener('pointerdown', onArrow(Scroll.LineUp));
    down.addEventListener('pointerdown', onArrow(Scroll.LineDown));
    for (const arrow of [up, down]) {
      arrow.addEventListener('pointerup', release);
      arrow.addEventListener('pointercancel', release);
    }
    track.addEventListener('pointerdown', (e) => {
      if (!info.enabled || e.button !== 0 || e.target === thumb) {
        return;
      }
      e.preventDefault();
      const y = e.clientY - track.getBoundingClientRect().top;
      let pointerY = y;
      track.setPointerCapture(e.pointerId);
      const onMove = (m) => {
        pointerY = m.clientY - track.getBoundingClientRect().top;
      };
      track.addEventListener('pointermove', onMove);
      const end = () => {
        stop();
        track.removeEventListener('pointermove', onMove);
      };
      track.addEventListener('pointerup', end, { once: true });
      track.addEventListener('pointercancel', end, { once: true });
      if (y < geometry.top) {
        hold(Scroll.PageUp, () => pointerY < geometry.top);
      } else {
        hold(Scroll.PageDown, () => pointerY >= geometry.top + geometry.size);
      }
    });
    thumb.addEventListener('pointerdown', (e) => {
      if (!info.enabled || e.button !== 0) {
        return;
      }
      e.preventDefault();
      e.stopPropagation();
      thumb.setPointerCapture(e.pointerId);
      drag = { offset: e.clientY - track.getBoundingClientRect().top - geometry.top, last: info.position };
      thumb.classList.add('qm-pressed');
    });
    thumb.addEventListener('pointermove', (e) => {
      if (!drag) {
        return;
      }
      const room = trackLength - geometry.size;
      const top = Math.min(
        room,
        Math.max(0, e.clientY - track.getBoundingClientRect().top - drag.offset),
      );
      geometry.top = top;
      place(thumb, 0, top, SCROLL_BAR_WIDTH, geometry.size);
      const range = maximumPosition() - info.minimum;
      const position = room > 0 ? info.minimum + Math.round((top * range) / room) : info.minimum;
      if (position !== drag.last) {
        drag.last = position;
        callCore(() => Module._qm_trackThumb(position));
      }
    });
    const endDrag = () => {
      if (!drag) {
        return;
      }
      drag = null;
      thumb.classList.remove('qm-pressed');
      send(Scroll.ThumbPosition);
      send(Scroll.End);
      render();
    };
    thumb.addEventListener('pointerup', endDrag);
    thumb.addEventListener('pointercancel', endDrag);
    return { element, show, stop };
  }

  function showScrollBar(minimum, maximum, page, position, enabled) {
    if (win) {
      win.bar.show(minimum, maximum, page, position, enabled);
    }
  }

  // ---- Keyboard, wheel, touch ----------------------------------------------------------------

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

  function attachInput(client, body) {
    document.addEventListener('keydown', onWindowKey);
    let wheel = 0;
    body.addEventListener(
      'wheel',
      (e) => {
        if (!win || e.ctrlKey) {
          return; // Ctrl and the wheel zoom the page
        }
        e.preventDefault();
        // Counted in thirds of a pixel, so that a notch gives exactly its lines.
        const pixels =
          e.deltaMode === 1
            ? e.deltaY * (WHEEL_NOTCH_PIXELS / WHEEL_LINES_PER_NOTCH)
            : e.deltaMode === 2
              ? e.deltaY * win.clientHeight
              : e.deltaY;
        wheel += Math.round(pixels * WHEEL_LINES_PER_NOTCH);
        while (wheel >= WHEEL_NOTCH_PIXELS) {
          wheel -= WHEEL_NOTCH_PIXELS;
          callCore(() => Module._qm_vscroll(Scroll.LineDown));
        }
        while (wheel <= -WHEEL_NOTCH_PIXELS) {
          wheel += WHEEL_NOTCH_PIXELS;
          callCore(() => Module._qm_vscroll(Scroll.LineUp));
        }
      },
      { passive: false },
    );
    // A finger dragged over the page scrolls it a line at a time.
    let touch = null;
    client.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'touch' && e.target === win.canvas) {
        touch = { id: e.pointerId, y: e.clientY };
      }
    });
    client.addEventListener('pointermove', (e) => {
      if (!touch || e.pointerId !== touch.id) {
        return;
      }
      // touch.y is where the finger was when the page last moved
      while (touch.y - e.clientY >= TOUCH_LINE_PIXELS) {
        touch.y -= TOUCH_LINE_PIXELS;
        callCore(() => Module._qm_vscroll(Scroll.LineDown));
      }
      while (e.clientY - touch.y >= TOUCH_LINE_PIXELS) {
        touch.y += TOUCH_LINE_PIXELS;
        callCore(() => Module._qm_vscroll(Scroll.LineUp));
      }
    });
    const endTouch = (e) => {
      if (touch && e.pointerId === touch.id) {
        touch = null;
      }
    };
    client.addEventListener('pointerup', endTouch);
    client.addEventListener('pointercancel', endTouch);
  }

  // Keys for the window itself: wherever the focus is, except in an answer field (which
  // has its own rule) and in the open menu.
  function onWindowKey(e) {
    if (!win || e.defaultPrevented) {
      return;
    }
    if (e.altKey && !e.ctrlKey && !e.metaKey && e.key.toLowerCase() === win.menu.key) {
      e.preventDefault();
      win.menu.open(true);
      return;
    }
    if (e.key === 'F10' && !e.shiftKey && !e.ctrlKey && !e.altKey) {
      e.preventDefault();
      win.menu.open(true);
      return;
    }
    if (win.menu.isOpen()) {
      if (e.key === 'Escape') {
        e.preventDefault();
        win.menu.close(true);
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
    if (key !== 0 && callCore(() => Module._qm_keyDown(key))) {
      e.preventDefault();
    }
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

  function tickCount() {
    return Math.floor(performance.timeOrigin + performance.now()) % 4294967296;
  }

  // ---- Sound ----------------------------------------------------------------------------------
  // One sound at a time. Browsers let a page start audio only after the reader's first click
  // or key; a cue asked for before that starts then, as far into it as it would have got.

  const audio = {
    context: null,
    files: new Map(), // name -> promise of the file's bytes
    buffers: new Map(), // name -> promise of the decoded sound
    source: null,
    request: null,
    live: 0, // sources started and not yet ended
  };

  function soundFile(name) {
    const wanted = name.toUpperCase();
    const found = manifest.sounds.find((s) => s.toUpperCase() === wanted);
    return found ? 'sounds/' + found + '.wav' : null;
  }

  function audioContext() {
    if (!audio.context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) {
        return null;
      }
      try {
        audio.context = new Context();
        audio.context.addEventListener('statechange', audioStateChanged);
      } catch (e) {
        console.warn('Quillmoor: no sound:', e.message);
        return null;
      }
    }
    return audio.context;
  }

  function fetchSound(name) {
    if (!audio.files.has(name)) {
      const url = soundFile(name);
      audio.files.set(
        name,
        url
          ? fetch(url)
              .then((r) => (r.ok ? r.arrayBuffer() : null))
              .catch(() => null)
          : Promise.resolve(null),
      );
    }
    return audio.files.get(name);
  }

  function decodedSound(name) {
    if (!audio.buffers.has(name)) {
      const context = audioContext();
      audio.buffers.set(
        name,
        fetchSound(name).then((bytes) =>
          bytes && context
            ? context.decodeAudioData(bytes.slice(0)).catch(() => null)
            : null,
        ),
      );
    }
    return audio.buffers.get(name);
  }

  function startRequest(request) {
    const context = audioContext();
    if (!context || context.state !== 'running') {
      return; // the first click starts it
    }
    decodedSound(request.name).then((buffer) => {
      if (audio.request !== request || audio.source || context.state !== 'running') {
        return;
      }
      const elapsed = (performance.now() - request.at) / 1000;
      if (!buffer) {
        // A sound the program does not have: the system's short tone, as a desktop plays
        // its default sound.
        audio.request = null;
        if (elapsed < 0.5) {
          defaultTone(context);
        }
        return;
      }
      if (elapsed >= buffer.duration) {
        audio.request = null;
        return;
      }
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(context.destination);
      source.addEventListener('ended', () => {
        audio.live--;
        if (audio.source === source) {
          audio.source = null;
          audio.request = null;
        }
      });
      source.start(0, elapsed < 0.1 ? 0 : elapsed);
      audio.live++;
      audio.source = source;
    });
  }

  function defaultTone(context) {
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.frequency.value = 880;
    gain.gain.setValueAtTime(0.15, context.currentTime);
    gain.gain.exponentialRampToValueAtTime(0.001, context.currentTime + 0.25);
    oscillator.connect(gain).connect(context.destination);
    oscillator.start();
    oscillator.stop(context.currentTime + 0.25);
  }

  function playSound(name) {
    stopSound();
    audio.request = { name, at: performance.now() };
    startRequest(audio.request);
  }

  function stopSound() {
    audio.request = null;
    if (audio.source) {
      const source = audio.source;
      audio.source = null;
      try {
        source.stop();
      } catch (e) {
        // it had ended already
      }
    }
  }

  function audioStateChanged() {
    const running = audio.context && audio.context.state === 'running';
    const note = document.getElementById('qm-sound-note');
    if (note && running) {
      note.hidden = true;
    }
    if (running && audio.request && !audio.source) {
      startRequest(audio.request);
    }
  }

  function unlockAudio() {
    const context = audioContext();
    if (!context) {
      return;
    }
    if (context.state === 'running') {
      audioStateChanged();
    } else {
      context.resume().then(audioStateChanged, () => {});
    }
  }

  function prefetchSounds() {
    // In the background, one after another, so that cues start without waiting.
    manifest.sounds.reduce((p, name) => p.then(() => fetchSound(name)), Promise.resolve());
  }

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

  function status(text) {
    const s = document.getElementById('qm-status');
    if (s) {
      s.textContent = text;
    }
  }

  function loadFonts() {
    if (!document.fonts || typeof document.fonts.load !== 'function') {
      return Promise.resolve();
    }
    const wait = Promise.all([
      document.fonts.load(fontCss(UI_FONT_PX, false)),
      document.fonts.load(fontCss(UI_FONT_PX, true)),
    ]).then((faces) => {
      if (faces.some((f) => f.length === 0)) {
        console.warn('Quillmoor: the typeface did not load; the browser\'s own is used');
      }
    });
    const timeout = new Promise((resolve) => setTimeout(resolve, FONT_WAIT_MS));
    return Promise.race([wait, timeout]).catch(() => {});
  }

  // Browser zoom and moving to another screen change the pixel ratio: the canvases get
  // backing stores at the new ratio and everything is drawn again.
  function checkPixelRatio() {
    const ratio = window.devicePixelRatio || 1;
    if (ratio === dpr) {
      return;
    }
    dpr = ratio;
    if (win) {
      win.ctx = sizeCanvas(win.canvas, win.clientWidth, win.clientHeight);
      for (const c of controls.values()) {
        if (c.canvas) {
          c.drawnWidth = -1; // sized and drawn again
          positionControl(c);
        }
      }
      callCore(() => Module._qm_repaint());
    }
  }

  function watchPixelRatio() {
    window.addEventListener('resize', checkPixelRatio);
    const watch = () => {
      const query = window.matchMedia('(resolution: ' + dpr + 'dppx)');
      query.addEventListener(
        'change',
        () => {
          checkPixelRatio();
          watch();
        },
        { once: true },
      );
    };
    watch();
  }

  let started = false;
  let lockHeld = false;
  let windowShown = false;

  function ended(exitCode) {
    coreRunning = false;
    stopSound();
    releaseLock();
    const desk = document.getElementById('qm-desk');
    if (desk) {
      desk.style.height = '';
    }
    if (!lockHeld) {
      showNotice('The book is open in another tab or window. Close it there, then reload this page.', {
        label: 'Try again',
        run: () => location.reload(),
      });
    } else if (!windowShown) {
      showNotice('The reader could not start.');
    } else if (!pageHidden) {
      showNotice('The book is closed. Your place has been kept.', {
        label: 'Open the book again',
        run: () => location.reload(),
      });
    }
  }

  let pageHidden = false;

  function onPageHide() {
    pageHidden = true;
    if (coreRunning && !coreDead) {
      try {
        Module._qm_close(); // writes the saved state while the page can still keep it
      } catch (e) {
        console.error(e);
      }
    }
    releaseLock();
  }

  function boot() {
    if (started) {
      return;
    }
    started = true;
    dpr = window.devicePixelRatio || 1;
    status('Opening the book\u2026');
    let pictures = '';
    const progress = (done, total) => {
      pictures = ' (pictures: ' + done + ' of ' + total + ')';
      status('Opening the book\u2026' + pictures);
    };
    const name = UTF8ToString(Module._qm_className());
    Promise.all([acquireLock(name), loadFonts(), loadPictures(progress), readOsVersion()]).then(
      (results) => {
        const held = results[0];
        const version = results[3];
        lockHeld = held;
        osVersion = version;
        uiFont = makeFont(UI_FONT_PX, false);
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
          document.addEventListener(type, unlockAudio, { capture: true });
        }
        watchPixelRatio();
        coreRunning = true;
        let code = -1;
        try {
          code = Module._qm_start(held ? 1 : 0, osVersion[0], osVersion[1]);
        } catch (e) {
          coreDead = true;
          console.error('Quillmoor stopped:', e);
          showNotice('The reader could not start because of an internal error.');
          return;
        }
        if (code < 0) {
          requestPump();
          prefetchSounds();
        }
      },
    );
  }

  Module.onRuntimeInitialized = boot;

  return {
    messageBox,
    confirm: confirmBox,
    screenHeight,
    createWindow,
    showWindow,
    destroyWindow,
    requestPump,
    beginPaint,
    endPaint,
    createFont,
    deleteFont,
    defaultFontMetrics,
    measureText,
    drawText,
    invertRect,
    loadBitmap,
    bitmapSize,
    drawBitmap,
    deleteBitmap,
    createControl,
    destroyControl,
    showControl,
    moveControl,
    focusControl,
    enableControl,
    setEditLimit,
    getControlText,
    setCheck,
    getCheck,
    setButtonImage,
    showScrollBar,
    scrollWindow,
    setTimer,
    killTimer,
    tickCount,
    playSound,
    stopSound,
    stateExists,
    stateCreate,
    stateRead,
    stateWrite,
    ended,
    // For the end-to-end test and for curious readers: what the page shows, as text, and
    // what the sound is doing.
    pageText: () => lastPageText || '',
    repaint: () => {
      callCore(() => Module._qm_repaint());
      runPump();
    },
    soundState: () => ({
      requested: audio.request ? audio.request.name : '',
      playing: !!audio.source,
      sounding: audio.live,
      running: !!(audio.context && audio.context.state === 'running'),
    }),
  };
})();
