// The web reader's controls: the page's controls as real elements over the canvas (hotword
// buttons whose faces the core draws, push buttons, the check box, answer fields, the icon
// bar's buttons), their finger-sized targets, and the focus. The keys are keys.js's.

QM.controls = (function () {
  'use strict';

  const Kind = QM.Kind;
  const state = QM.state;
  const el = QM.el;
  const place = QM.place;
  const parseMnemonic = QM.parseMnemonic;

  // Accessible names for the icon bar's buttons, by their window text.
  const ICON_NAMES = {
    '?': 'Help',
    Rstrt: 'Restart',
    Info: 'Information',
    Rtrn: 'Return',
    Prev: 'Previous',
    Next: 'Next',
  };

  const controls = new Map(); // handle -> control
  let nextControl = 1;
  const drawQueue = new Set(); // owner-drawn buttons whose faces need drawing

  const TOUCH_TARGET = 44; // CSS pixels: the least a finger's target measures either way
  const LONG_PRESS_MS = 500; // a touch held this long is not a tap
  const TAP_SLOP = 10; // CSS pixels a tap may move

  const callCore = (fn) => QM.bridge.callCore(fn);

  // The last press of a finger: a long press or a drag is not a tap, and chooses nothing.
  let press = null;
  document.addEventListener(
    'pointerdown',
    (e) => {
      press = { touch: e.pointerType !== 'mouse', at: performance.now(), x: e.clientX, y: e.clientY, moved: false };
    },
    { capture: true },
  );
  document.addEventListener(
    'pointermove',
    (e) => {
      if (press && (Math.abs(e.clientX - press.x) > TAP_SLOP || Math.abs(e.clientY - press.y) > TAP_SLOP)) {
        press.moved = true;
      }
    },
    { capture: true, passive: true },
  );

  let lastClickChose = false;

  function isTap() {
    if (!press || !press.touch) {
      return true;
    }
    return !press.moved && performance.now() - press.at < LONG_PRESS_MS && !QM.scroll.lastPressStoppedGlide();
  }

  const requestPump = () => QM.bridge.requestPump();

  // ---- Controls --------------------------------------------------------------------------------

  function createControl(kind, id, text, left, top, right, bottom) {
    if (!state.win) {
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
    (kind === Kind.IconButton ? state.win.iconbar : state.win.layer).append(c.element);
    if (c.hitOutside) {
      state.win.layer.append(c.hit);
    }
    if (kind !== Kind.IconButton) {
      // Focus reaches a control scrolled out of view (Tab, or a screen reader): the page
      // scrolls to show it.
      (c.input || c.element).addEventListener('focus', () => scrollIntoView(c));
    }
    positionControl(c);
    return handle;
  }

  function innerSize(c) {
    const w = c.rect.right - c.rect.left;
    const h = c.rect.bottom - c.rect.top;
    // A bordered control's own area, and an icon's face, lie inside a one-pixel border.
    const b = c.kind === Kind.BorderedOwnerDrawButton || c.kind === Kind.IconButton ? 2 : 0;
    return { width: Math.max(0, w - b), height: Math.max(0, h - b) };
  }

  // The neighbours' targets follow a control that comes, moves or goes: once the core's
  // call is done (a scroll moves the controls one by one), every target is placed again.
  let hitsQueued = false;
  function queueHits() {
    if (hitsQueued || !QM.window.touchScale()) {
      return;
    }
    hitsQueued = true;
    queueMicrotask(() => {
      hitsQueued = false;
      placeAllHits();
    });
  }

  function positionControl(c) {
    const r = c.rect;
    place(c.element, r.left, r.top, r.right - r.left, r.bottom - r.top);
    placeHit(c);
    queueHits();
    if (c.kind === Kind.IconButton) {
      QM.window.placeScrollBar(); // on a touch screen the bar ends above the icon bar
    }
    if (c.canvas) {
      const size = innerSize(c);
      if (size.width !== c.drawnWidth || size.height !== c.drawnHeight) {
        c.drawnWidth = size.width;
        c.drawnHeight = size.height;
        c.ctx = QM.draw.sizeCanvas(c.canvas, size.width, size.height);
        if (c.kind === Kind.IconButton) {
          drawIcon(c);
        } else {
          queueDraw(c);
        }
      }
    }
  }

  // A finger's target: on a touch screen, at least TOUCH_TARGET CSS pixels each way around
  // the control (the page's layout is unchanged: the target reaches past the control's
  // face, and stays inside the window's client area), but never over a neighbour's: where
  // two targets would overlap, each ends halfway across the gap between the two faces (two
  // choices on neighbouring lines then share the lines' height between them, and a tap
  // always chooses the control under the finger).
  function hitRect(c) {
    const t = reach(c);
    if (!QM.window.touchScale() || c.kind === Kind.IconButton) {
      return t;
    }
    const r = c.rect;
    let left = t.left;
    let top = t.top;
    let right = t.left + t.width;
    let bottom = t.top + t.height;
    for (const o of controls.values()) {
      if (o === c || o.kind === Kind.IconButton) {
        continue;
      }
      const u = reach(o);
      const overlaps =
        t.left < u.left + u.width && u.left < t.left + t.width && t.top < u.top + u.height && u.top < t.top + t.height;
      if (!overlaps) {
        continue;
      }
      const f = o.rect;
      if (f.top >= r.bottom) {
        bottom = Math.min(bottom, (r.bottom + f.top) / 2);
      } else if (f.bottom <= r.top) {
        top = Math.max(top, (f.bottom + r.top) / 2);
      } else if (f.left >= r.right) {
        right = Math.min(right, (r.right + f.left) / 2);
      } else if (f.right <= r.left) {
        left = Math.max(left, (f.right + r.left) / 2);
      }
    }
    return { left, top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
  }

  // The target's reach before its neighbours are taken into account.
  function reach(c) {
    const scale = QM.window.touchScale();
    const r = c.rect;
    const w = r.right - r.left;
    const h = r.bottom - r.top;
    if (!scale || !state.win) {
      return { left: r.left, top: r.top, width: w, height: h };
    }
    const least = Math.ceil(TOUCH_TARGET / scale);
    const hw = Math.max(w, least);
    const hh = Math.max(h, least);
    // A page control's target stays above the icon bar (where the icons' own targets are).
    const floor = c.kind === Kind.IconButton || r.bottom > pageBottom() ? state.win.clientHeight : pageBottom();
    const left = Math.max(0, Math.min(r.left - (hw - w) / 2, state.win.clientWidth - hw));
    const top = Math.max(0, Math.min(r.top - (hh - h) / 2, floor - hh));
    return { left, top, width: hw, height: hh };
  }

  function placeHit(c) {
    if (!c.hit || !state.win) {
      return;
    }
    const h = hitRect(c);
    // Inside a control, the target is placed from its padding box: inside an icon's border.
    const border = !c.hitOutside && c.kind === Kind.IconButton ? 1 : 0;
    const x = c.hitOutside ? 0 : c.rect.left + border;
    const y = c.hitOutside ? 0 : c.rect.top + border;
    place(c.hit, h.left - x, h.top - y, h.width, h.height);
  }

  // The top of the icon bar's targets (on a touch screen they reach above the bar).
  function iconTargetsTop() {
    let top = state.win ? state.win.clientHeight : 0;
    for (const c of controls.values()) {
      if (c.kind === Kind.IconButton) {
        top = Math.min(top, hitRect(c).top);
      }
    }
    return top;
  }

  // Scrolls the page so that the control is in view: the core shows it at its next paint.
  function scrollIntoView(c) {
    const win = state.win;
    if (!win) {
      return;
    }
    const page = pageBottom();
    const r = c.rect;
    let delta = 0;
    if (r.bottom > page) {
      delta = r.bottom - page + 8;
    } else if (r.top < 0) {
      delta = r.top - 8;
    }
    if (delta !== 0) {
      QM.scroll.scrollBy(delta);
    }
  }

  // The bottom of the page's part of the client area: the top of the icon bar.
  function pageBottom() {
    let bottom = state.win ? state.win.clientHeight : 0;
    for (const c of controls.values()) {
      if (c.kind === Kind.IconButton) {
        bottom = Math.min(bottom, c.rect.top);
      }
    }
    return bottom;
  }

  // Puts the page's paragraphs (visually hidden: the canvas shows them) among the controls
  // on the page's region, in reading order: a paragraph goes before the first control that
  // lies below its top. The controls themselves are never moved, so the focus stays.
  function placeParagraphs(region, paragraphs) {
    for (const old of Array.from(region.querySelectorAll(':scope > .qm-para'))) {
      old.remove();
    }
    const onPage = Array.from(controls.values()).filter((c) => c.kind !== Kind.IconButton);
    let headingDone = false;
    for (const para of paragraphs) {
      const heading = !headingDone && !para.picture;
      headingDone = headingDone || heading;
      const p = el(heading ? 'h1' : 'p', 'qm-para qm-visually-hidden');
      p.textContent = para.text;
      const below = onPage.find((c) => c.rect.top > para.top && c.element.parentNode === region);
      region.insertBefore(p, below ? below.element : null);
    }
  }

  function placeAllHits() {
    for (const c of controls.values()) {
      placeHit(c);
    }
  }

  // Draws every picture button and owner-drawn face again (a picture has arrived, or the
  // theme has changed).
  function redrawFaces() {
    for (const c of controls.values()) {
      if (!c.canvas || !c.ctx) {
        continue;
      }
      if (c.kind === Kind.IconButton) {
        drawIcon(c);
      } else {
        queueDraw(c);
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
      if (!c || !state.win) {
        continue;
      }
      // A face out of view is drawn too: what it shows is the button's accessible name.
      const size = innerSize(c);
      c.ctx.save();
      c.ctx.fillStyle = QM.draw.buttonFace(); // the button face, as on the desktop
      c.ctx.fillRect(0, 0, size.width, size.height);
      c.ctx.restore();
      QM.draw.beginLabel(handle);
      try {
        Module._qm_drawItem(handle, c.id, size.width, size.height);
      } finally {
        setButtonLabel(c, QM.draw.endLabel());
      }
    }
  }

  function setButtonLabel(c, log) {
    let label = log.parts.join(' ').replace(/\s+/g, ' ').trim();
    if (!label && log.pictures.length > 0) {
      const title = QM.draw.pictureTitle(log.pictures[0]);
      label = title ? 'Picture: ' + title : 'Picture ' + log.pictures[0];
    }
    if (c.label.textContent !== label) {
      c.label.textContent = label;
    }
  }

  function commandOnClick(c, event) {
    // A second click of a double click would land on whatever the first click's page put
    // under the pointer; only single clicks (and the keyboard's, detail 0) choose. (A click
    // after a long press, which chose nothing, is a single one.)
    if (event.detail > 1 && c.kind !== Kind.IconButton && lastClickChose) {
      return;
    }
    if (!isTap() || !controls.has(c.handle)) {
      lastClickChose = false;
      return;
    }
    lastClickChose = true;
    callCore(() => Module._qm_command(c.id, 0));
  }

  function makeOwnerDrawButton(c) {
    const b = el('button', 'qm-control qm-hotword', { type: 'button' });
    if (c.kind === Kind.BorderedOwnerDrawButton) {
      b.classList.add('qm-bordered');
    }
    // The label is what the face shows in text once the core has drawn it; until then the
    // control's own text.
    c.label = el('span', 'qm-visually-hidden qm-label');
    c.label.textContent = parseMnemonic(c.text || '').shown;
    c.canvas = QM.draw.makeCanvas(0, 0);
    c.hit = el('span', 'qm-hit', { 'aria-hidden': 'true' });
    b.append(c.label, c.canvas, c.hit);
    b.addEventListener('click', (e) => commandOnClick(c, e));
    c.element = b;
  }

  function makePushButton(c) {
    const b = el('button', 'qm-control qm-push', { type: 'button' });
    b.textContent = parseMnemonic(c.text).shown;
    b.style.font = QM.draw.boldFontCss();
    c.hit = el('span', 'qm-hit', { 'aria-hidden': 'true' });
    b.append(c.hit);
    b.addEventListener('click', (e) => commandOnClick(c, e));
    c.element = b;
  }

  function makeCheckBox(c) {
    const label = el('label', 'qm-control qm-checkbox');
    const input = el('input', null, { type: 'checkbox' });
    const span = el('span');
    span.textContent = parseMnemonic(c.text).shown;
    c.hit = el('span', 'qm-hit', { 'aria-hidden': 'true' });
    label.append(input, span, c.hit);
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
      if (e.isComposing || QM.keys.readToMeShortcut(e, (key) => Module._qm_editKey(c.id, key))) {
        return;
      }
      const key = QM.keys.virtualKey(e);
      if (key === 0 || !controls.has(c.handle)) {
        return;
      }
      if (callCore(() => Module._qm_editKey(c.id, key))) {
        e.preventDefault();
      }
    });
    // A field has no room inside for a finger's target: its target lies beside it on the
    // controls' layer and gives it the focus.
    c.hit = el('span', 'qm-hit qm-hit-field', { 'aria-hidden': 'true' });
    c.hitOutside = true;
    c.hit.addEventListener('click', () => input.focus({ preventScroll: true }));
    c.element = input;
    c.input = input;
  }

  function makeIconButton(c) {
    const b = el('button', 'qm-icon', { type: 'button' });
    const name = ICON_NAMES[c.text] || c.text;
    b.setAttribute('aria-label', name);
    b.title = name;
    c.canvas = QM.draw.makeCanvas(0, 0);
    c.hit = el('span', 'qm-hit', { 'aria-hidden': 'true' });
    b.append(c.canvas, c.hit);
    b.addEventListener('click', (e) => commandOnClick(c, e));
    c.element = b;
  }

  // The face of an icon inside its black outline and bevel (CSS): the picture in the
  // middle, clipped to the face within the bevel. A disabled one is embossed as on the
  // desktop: every pixel that stands out from the picture's background (its top-left
  // corner's colour) is drawn in white one pixel down and right, then in the shadow grey,
  // and the background is left out, so the face shows through.
  function drawIcon(c) {
    const size = innerSize(c);
    const ctx = c.ctx;
    ctx.save();
    ctx.clearRect(0, 0, size.width, size.height);
    const found = QM.draw.bitmapImage(c.bitmap);
    if (found) {
      const image = found.image;
      const x = Math.trunc((size.width - image.width) / 2);
      const y = Math.trunc((size.height - image.height) / 2);
      ctx.beginPath();
      ctx.rect(2, 2, size.width - 4, size.height - 4);
      ctx.clip();
      if (c.enabled !== false) {
        QM.draw.blit(ctx, found.id, x, y, image.width, image.height);
      } else {
        const dots = standingOut(found);
        for (let pass = 0; pass < 2; pass++) {
          const d = pass === 0 ? 1 : 0;
          ctx.fillStyle = pass === 0 ? '#ffffff' : QM.SHADOW;
          for (let i = 0; i < dots.length; i += 2) {
            ctx.fillRect(x + dots[i] + d, y + dots[i + 1] + d, 1, 1);
          }
        }
      }
    }
    ctx.restore();
  }

  // The pixels of a picture that stand out from its background, as x, y pairs.
  const standingOutCache = new Map();
  function standingOut(found) {
    let dots = standingOutCache.get(found.id);
    if (dots) {
      return dots;
    }
    const image = found.image;
    const scratch = document.createElement('canvas');
    scratch.width = image.width;
    scratch.height = image.height;
    const sctx = scratch.getContext('2d');
    sctx.drawImage(image, 0, 0);
    const data = sctx.getImageData(0, 0, image.width, image.height).data;
    const luminance = (i) => data[i] * 30 + data[i + 1] * 59 + data[i + 2] * 11;
    const background = luminance(0);
    dots = [];
    for (let y = 0; y < image.height; y++) {
      for (let x = 0; x < image.width; x++) {
        const d = luminance((y * image.width + x) * 4) - background;
        if (d < -3000 || d > 3000) {
          dots.push(x, y);
        }
      }
    }
    standingOutCache.set(found.id, dots);
    return dots;
  }

  function destroyControl(handle) {
    const c = controls.get(handle);
    if (!c) {
      return;
    }
    controls.delete(handle);
    drawQueue.delete(handle);
    queueHits();
    const hadFocus = c.element.contains(document.activeElement);
    c.element.remove();
    if (c.hitOutside) {
      c.hit.remove();
    }
    if (hadFocus && state.win) {
      // The keyboard goes back to the window itself.
      state.win.client.focus({ preventScroll: true });
    }
  }

  function showControl(handle, visible) {
    const c = controls.get(handle);
    if (!c || c.visible === visible) {
      return;
    }
    c.visible = visible;
    // Out of view, a control is not seen and takes no pointer, but it stays in the
    // accessibility tree and in the Tab order.
    c.element.classList.toggle('qm-out', !visible);
    if (c.hitOutside) {
      c.hit.classList.toggle('qm-out', !visible);
    }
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
    if (!c || !state.win || state.win.menu.isOpen()) {
      return;
    }
    const target = c.input || c.element;
    if (document.activeElement !== target) {
      target.focus({ preventScroll: true });
    }
  }

  // A press from the keyboard, as the reader's click would make it.
  function clickControl(handle) {
    const c = controls.get(handle);
    if (c && c.element && !c.element.disabled) {
      c.element.click();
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
    if (c.kind === Kind.IconButton && c.ctx) {
      drawIcon(c);
    }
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

  // Every control loses its element (the window goes).
  function destroyAll() {
    for (const handle of Array.from(controls.keys())) {
      destroyControl(handle);
    }
  }

  return {
    all: controls,
    createControl,
    positionControl,
    flushDraws,
    destroyControl,
    destroyAll,
    redrawFaces,
    placeAllHits,
    placeParagraphs,
    pageBottom,
    iconTargetsTop,
    showControl,
    moveControl,
    focusControl,
    clickControl,
    enableControl,
    setEditLimit,
    getControlText,
    setCheck,
    getCheck,
    setButtonImage,
  };
})();
