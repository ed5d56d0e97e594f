// The web reader's drawing: the canvases and their pixel ratio, the fonts and the text the
// core draws, the pictures, and the paint of the window's surface with the page's text kept
// in reading order for assistive technology.

/* global Module */
QM.draw = (function () {
  'use strict';

  const Text = QM.Text;
  const manifest = QM.manifest;
  const state = QM.state;
  const el = QM.el;

  const FAMILY = 'Quillmoor Sans';
  const UI_FONT_PX = 13; // the window's own font: menus, fields, check box, push buttons
  const FONT_WAIT_MS = 8000;

  const fonts = new Map(); // handle -> font
  let nextFont = 1;
  let uiFont = null;
  const images = new Map(); // resource id -> decoded picture
  const bitmaps = new Map(); // handle -> resource id
  let nextBitmap = 1;
  let measureContext = null;
  // What one paint of the main surface drew, in order: the page's reading order.
  let paintLog = null;
  let lastPageText = null;
  // What one owner-drawn button drew: its label.
  let labelLog = null;
  const fetching = new Map(); // resource id -> promise of its decoded picture
  const unavailable = new Set(); // pictures that could not be fetched or decoded
  const wanted = new Set(); // pictures a page has asked for: drawn again when they arrive
  let arrivalScheduled = false;
  let prefetchTimer = 0;
  const PREFETCH_DELAY_MS = 400;
  const PREFETCH_AHEAD = 4; // pictures after the last one a page drew

  // The page's colours: ink on paper; the night theme is light ink on a dark page. The
  // pictures keep their own colours in both.
  // A hotword's face is the desktop's button grey by day (QM.FACE), the page by night.
  const THEMES = {
    day: { paper: '#ffffff', ink: '#000000', face: QM.FACE },
    night: { paper: '#16181d', ink: '#e9e6df', face: '#16181d' },
  };
  let colours = THEMES.day;

  function setTheme(name) {
    colours = THEMES[name] || THEMES.day;
  }

  function paper() {
    return colours.paper;
  }

  function buttonFace() {
    return colours.face;
  }

  // ---- Canvases ------------------------------------------------------------------------------

  function makeCanvas(width, height) {
    const c = el('canvas', null, { 'aria-hidden': 'true' });
    sizeCanvas(c, width, height);
    return c;
  }

  function sizeCanvas(c, width, height) {
    const dpr = state.dpr;
    width = Math.max(0, width);
    height = Math.max(0, height);
    c.width = Math.max(1, Math.round(width * dpr));
    c.height = Math.max(1, Math.round(height * dpr));
    c.style.width = width + 'px';
    c.style.height = height + 'px';
    const ctx = c.getContext('2d');
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.imageSmoothingEnabled = false;
    ctx.fillStyle = colours.paper;
    ctx.fillRect(0, 0, width, height);
    return ctx;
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

  // The window's own font, made once the typeface is there.
  function makeUiFont() {
    uiFont = makeFont(UI_FONT_PX, false);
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

  // The CSS of a bold font the core has made (the push buttons' face), else the window's
  // own font in bold.
  function boldFontCss() {
    const bold = Array.from(fonts.values()).find((f) => f.bold);
    return bold ? bold.css : fontCss(UI_FONT_PX, true);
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
      return state.win ? state.win.ctx : null;
    }
    const c = QM.controls.all.get(surface);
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
      const parsed = lines.map(QM.parseMnemonic);
      lines = parsed.map((p) => p.shown);
      underline = parsed[0].underline;
    }
    logText(surface, lines.join(' '), left, top, bottom);

    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, right - left, bottom - top);
    ctx.clip();
    ctx.font = font.css;
    ctx.fillStyle = colours.ink;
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

  // Waits for both faces of the typeface (at most FONT_WAIT_MS).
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

  // The font files themselves, for the core: it measures the page's text from their
  // tables, as the desktop program does, so that both lay a page out alike. A file that
  // cannot be had leaves the measuring to the browser.
  const FONT_FILES = ['fonts/DejaVuSans.ttf', 'fonts/DejaVuSans-Bold.ttf'];
  function loadFontFiles() {
    return Promise.all(
      FONT_FILES.map((url) =>
        fetch(url)
          .then((response) => (response.ok ? response.arrayBuffer() : null))
          .catch(() => null),
      ),
    );
  }

  // Gives the core the font files (before it starts).
  function giveFontFiles(files) {
    files.forEach((bytes, face) => {
      if (!bytes) {
        return;
      }
      const at = Module._qm_fontBuffer(face);
      if (!at || bytes.byteLength > 1 << 20) {
        return;
      }
      HEAPU8.set(new Uint8Array(bytes), at);
      if (!Module._qm_fontLoaded(face, bytes.byteLength)) {
        console.warn('Quillmoor: the font file', FONT_FILES[face], 'could not be read');
      }
    });
  }

  // ---- Pictures ------------------------------------------------------------------------------

  // The size the site's list gives a picture, before it has arrived.
  function listedSize(id) {
    const size = manifest.sizes && manifest.sizes[id];
    return size ? { width: size[0], height: size[1] } : null;
  }

  // A picture is known by its size from the site's list as soon as it is loaded; it is
  // fetched and decoded then, and drawn once it has arrived.
  function loadBitmap(resourceId) {
    if (!images.has(resourceId) && !listedSize(resourceId)) {
      return 0;
    }
    wanted.add(resourceId);
    fetchPicture(resourceId);
    const handle = nextBitmap++;
    bitmaps.set(handle, resourceId);
    return handle;
  }

  function bitmapSize(handle) {
    const id = bitmaps.get(handle);
    if (id === undefined) {
      return null;
    }
    const image = images.get(id);
    return image ? { width: image.width, height: image.height } : listedSize(id);
  }

  // The decoded picture of a bitmap handle and its resource id, or null.
  function bitmapImage(handle) {
    const id = bitmaps.get(handle);
    const image = id !== undefined ? images.get(id) : undefined;
    return image ? { id, image } : null;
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
    wanted.add(id);
    fetchPicture(id);
    schedulePrefetch(id);
    if (surface === 0 && paintLog) {
      paintLog.push({ kind: 'picture', id, left: x, top: y, height: 0 });
    } else if (labelLog && labelLog.surface === surface) {
      labelLog.pictures.push(id);
    }
  }

  function deleteBitmap(handle) {
    bitmaps.delete(handle);
  }

  function pictureUrl(id) {
    return (manifest.pictureFile || 'pictures/%s.bmp').replace('%s', String(id));
  }

  function decodePicture(id) {
    const url = pictureUrl(id);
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
        return true;
      })
      .catch((e) => {
        // The page is shown without it, in the room it would take.
        unavailable.add(id);
        console.warn('Quillmoor: picture', id, 'is missing:', e.message);
        return false;
      });
  }

  // Fetches and decodes a picture once; when it arrives, whatever shows it is drawn again.
  function fetchPicture(id) {
    if (images.has(id) || unavailable.has(id)) {
      return Promise.resolve(images.has(id));
    }
    if (!fetching.has(id)) {
      fetching.set(
        id,
        decodePicture(id).then((ok) => {
          fetching.delete(id);
          if (ok && wanted.has(id)) {
            pictureArrived();
          }
          return ok;
        }),
      );
    }
    return fetching.get(id);
  }

  function pictureArrived() {
    if (arrivalScheduled) {
      return;
    }
    arrivalScheduled = true;
    setTimeout(() => {
      arrivalScheduled = false;
      QM.controls.redrawFaces();
      QM.bridge.callCore(() => Module._qm_repaint());
    }, 0);
  }

  // Resolves once every picture asked for so far has arrived (or failed), or after
  // `timeout` milliseconds.
  function picturesSettled(timeout) {
    const wait = Promise.all(Array.from(wanted, (id) => fetching.get(id)).filter((p) => p));
    return Promise.race([wait, new Promise((resolve) => setTimeout(resolve, timeout))]);
  }

  function picturesPending() {
    return Array.from(wanted).filter((id) => fetching.has(id)).length;
  }

  // While the reader reads, the pictures of the pages one choice away come in (the site's
  // list has them for each page); without that list, the next pictures in the book's order.
  // Nothing is fetched ahead before the first page is on the screen.
  function schedulePrefetch(id) {
    clearTimeout(prefetchTimer);
    prefetchTimer = setTimeout(() => {
      if (!state.windowShown) {
        schedulePrefetch(id);
        return;
      }
      const paragraph = state.coreRunning && !state.coreDead ? Module._qm_currentParagraph() : -1;
      const ahead = manifest.ahead && manifest.ahead[paragraph];
      if (ahead) {
        ahead.forEach(fetchPicture);
        return;
      }
      if (id < 0 || manifest.ahead) {
        return;
      }
      const list = manifest.pictures || [];
      const at = list.indexOf(id);
      for (const next of list.slice(at + 1, at + 1 + PREFETCH_AHEAD)) {
        fetchPicture(next);
      }
    }, PREFETCH_DELAY_MS);
  }

  // ---- Painting ------------------------------------------------------------------------------

  function beginPaint(left, top, right, bottom) {
    const win = state.win;
    if (!win) {
      return;
    }
    const ctx = win.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(left, top, Math.max(0, right - left), Math.max(0, bottom - top));
    ctx.clip();
    ctx.fillStyle = colours.paper;
    ctx.fillRect(left, top, right - left, bottom - top);
    win.clip = true;
    paintLog = [];
  }

  function endPaint() {
    const win = state.win;
    if (!win || !win.clip) {
      return;
    }
    schedulePrefetch(-1);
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
    const win = state.win;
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
        paragraphs[paragraphs.length - 1].text += ' ' + l.text;
      } else {
        paragraphs.push({ text: l.text, top: l.top, picture: l.picture });
      }
      previous = l;
    }
    for (const p of paragraphs) {
      p.text = p.text.replace(/\s+/g, ' ').trim();
    }
    const shown = paragraphs.filter((p) => p.text.length > 0);
    const text = shown.map((p) => p.text).join('\n');
    if (text !== lastPageText) {
      lastPageText = text;
      QM.controls.placeParagraphs(win.pageText, shown);
    }
  }

  // The page's text as the last paint left it, a paragraph a line.
  function pageText() {
    return lastPageText || '';
  }

  // Collects what the core draws on an owner-drawn button's surface, for its label.
  function beginLabel(surface) {
    labelLog = { surface, parts: [], pictures: [] };
  }

  function endLabel() {
    const log = labelLog;
    labelLog = null;
    return log;
  }

  // Moves the pixels inside the area by dy, and the controls that touch it with them.
  function scrollWindow(dy, left, top, right, bottom) {
    const win = state.win;
    if (!win) {
      return;
    }
    const dpr = state.dpr;
    const height = bottom - top;
    const width = right - left;
    // At a scale where the step is not a whole number of device pixels, the moved pixels
    // would land between rows: the page is painted whole again instead.
    const exact = Number.isInteger(dy * dpr) && Number.isInteger(top * dpr) && Number.isInteger(height * dpr);
    if (!exact) {
      QM.bridge.requestRepaint();
    } else if (Math.abs(dy) < height) {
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
    for (const c of QM.controls.all.values()) {
      const r = c.rect;
      if (r.left < right && r.right > left && r.top < bottom && r.bottom > top) {
        r.top += dy;
        r.bottom += dy;
        QM.controls.positionControl(c);
      }
    }
  }

  return {
    loadFontFiles,
    giveFontFiles,
    buttonFace,
    UI_FONT_PX,
    makeCanvas,
    sizeCanvas,
    fontCss,
    makeUiFont,
    createFont,
    deleteFont,
    boldFontCss,
    defaultFontMetrics,
    measureText,
    drawText,
    invertRect,
    loadFonts,
    loadBitmap,
    bitmapSize,
    bitmapImage,
    pictureTitle,
    blit,
    drawBitmap,
    deleteBitmap,
    picturesSettled,
    picturesPending,
    setTheme,
    paper,
    beginPaint,
    endPaint,
    pageText,
    beginLabel,
    endLabel,
    scrollWindow,
  };
})();
