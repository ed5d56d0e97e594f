// The web reader's scrolling: the window's scroll bar (arrows, track and thumb, with the
// desktop's requests), the wheel, and touch.

QM.scroll = (function () {
  'use strict';

  const Scroll = QM.Scroll;
  const state = QM.state;
  const el = QM.el;
  const place = QM.place;

  const SCROLL_BAR_WIDTH = 17;
  const THUMB_MINIMUM = 8;
  const REPEAT_DELAY_MS = 400;
  const REPEAT_INTERVAL_MS = 50;
  const WHEEL_LINES_PER_NOTCH = 3;
  const WHEEL_NOTCH_PIXELS = 100;

  const callCore = (fn) => QM.bridge.callCore(fn);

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
    // The bar's width and its arrows' height: the desktop's, or a finger's on a touch
    // screen (where the bar lies thin over the page's edge).
    let width = SCROLL_BAR_WIDTH;
    let trackLength = 0;
    function layout(barHeight, barWidth, arrow) {
      width = barWidth;
      place(up, 0, 0, width, arrow);
      place(down, 0, barHeight - arrow, width, arrow);
      trackLength = Math.max(0, barHeight - 2 * arrow);
      place(track, 0, arrow, width, trackLength);
      render();
    }
    // Where the pointer is along the track, in the window's own pixels.
    function trackY(e) {
      return (e.clientY - track.getBoundingClientRect().top) / QM.window.scale();
    }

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
      place(thumb, 0, geometry.top, width, geometry.size);
    }
    function show(minimum, maximum, page, position, enabled) {
      if (maximum !== info.maximum || page !== info.page || minimum !== info.minimum) {
        stopGlide(); // a new page: a glide on the last one ends
      }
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
      const y = trackY(e);
      let pointerY = y;
      track.setPointerCapture(e.pointerId);
      const onMove = (m) => {
        pointerY = trackY(m);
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
      drag = { offset: trackY(e) - geometry.top, last: info.position };
      thumb.classList.add('qm-pressed');
    });
    thumb.addEventListener('pointermove', (e) => {
      if (!drag) {
        return;
      }
      const room = trackLength - geometry.size;
      const top = Math.min(
        room,
        Math.max(0, trackY(e) - drag.offset),
      );
      geometry.top = top;
      place(thumb, 0, top, width, geometry.size);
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
    layout(height, SCROLL_BAR_WIDTH, SCROLL_BAR_WIDTH);
    return { element, show, stop, layout, info, maximumPosition };
  }

  function showScrollBar(minimum, maximum, page, position, enabled) {
    if (state.win) {
      state.win.bar.show(minimum, maximum, page, position, enabled);
    }
  }

  // ---- Wheel and touch -------------------------------------------------------------------------

  // The wheel and a finger dragged over the page scroll it.
  function attachPointer(client, body) {
    let wheel = 0;
    body.addEventListener(
      'wheel',
      (e) => {
        if (!state.win || e.ctrlKey) {
          return; // Ctrl and the wheel zoom the page
        }
        e.preventDefault();
        // Counted in thirds of a pixel, so that a notch gives exactly its lines.
        const pixels =
          e.deltaMode === 1
            ? e.deltaY * (WHEEL_NOTCH_PIXELS / WHEEL_LINES_PER_NOTCH)
            : e.deltaMode === 2
              ? e.deltaY * state.win.clientHeight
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
    attachTouch(client);
  }

  // ---- Touch ---------------------------------------------------------------------------------
  // A finger dragged over the page moves the page with it, pixel for pixel; let go while it
  // moves and the page glides on and slows down. The browser's own panning and zooming are
  // off over the window (touch-action), so the page behind never moves.

  const DRAG_START = 6; // CSS pixels a finger moves before the page follows it
  const GLIDE_FRICTION = 0.0025; // how fast a glide slows: its speed falls by e each 400 ms
  const GLIDE_STOP = 0.02; // window pixels a millisecond: slower than this, the glide ends
  const VELOCITY_WINDOW_MS = 100; // the finger's speed is measured over its last moves
  const HELD_STILL_MS = 120; // a finger still this long before it lifts lets the page stop

  let glide = 0; // the animation frame of a glide
  let tracking = null; // a position sent with ThumbTrack and not yet ended
  let stoppedGlide = false; // the last finger down stopped a glide

  function lastPressStoppedGlide() {
    return stoppedGlide;
  }

  function currentPosition() {
    return state.win ? state.win.bar.info.position : 0;
  }

  // Moves the page to a position (clamped to the bar's range) as the thumb does.
  function trackTo(position) {
    const win = state.win;
    if (!win) {
      return;
    }
    const info = win.bar.info;
    if (!info.enabled) {
      return;
    }
    const p = Math.round(Math.max(info.minimum, Math.min(win.bar.maximumPosition(), position)));
    if (tracking === null) {
      tracking = currentPosition();
    }
    if (p !== tracking) {
      tracking = p;
      callCore(() => Module._qm_trackThumb(p));
    }
  }

  function endTracking() {
    if (tracking !== null) {
      tracking = null;
      callCore(() => Module._qm_vscroll(Scroll.ThumbPosition));
      callCore(() => Module._qm_vscroll(Scroll.End));
    }
  }

  function stopGlide() {
    if (glide) {
      cancelAnimationFrame(glide);
      glide = 0;
      endTracking();
    }
  }

  // Scrolls by dy window pixels (focus bringing a control into view).
  function scrollBy(dy) {
    stopGlide();
    trackTo(currentPosition() + dy);
    endTracking();
  }

  function startGlide(from, velocity) {
    let position = from;
    let v = velocity;
    let last = -1;
    const step = (now) => {
      const dt = last < 0 ? 16 : Math.max(0, Math.min(50, now - last));
      last = now;
      position += v * dt;
      v *= Math.exp(-GLIDE_FRICTION * dt);
      trackTo(position);
      const win = state.win;
      const atEnd = !win || position <= win.bar.info.minimum || position >= win.bar.maximumPosition();
      if (Math.abs(v) < GLIDE_STOP || atEnd) {
        glide = 0;
        endTracking();
        return;
      }
      glide = requestAnimationFrame(step);
    };
    glide = requestAnimationFrame(step);
  }

  function attachTouch(client) {
    let finger = null;
    client.addEventListener('pointerdown', (e) => {
      if (e.pointerType !== 'touch' || !state.win) {
        return;
      }
      // A finger that stops a glide only stops it: its tap chooses nothing.
      stoppedGlide = glide !== 0;
      stopGlide();
      if (e.target.closest('.qm-iconbar') || e.target.tagName === 'INPUT') {
        return;
      }
      finger = { id: e.pointerId, y: e.clientY, from: currentPosition(), dragging: false, moves: [] };
    });
    client.addEventListener('pointermove', (e) => {
      if (!finger || e.pointerId !== finger.id) {
        return;
      }
      const dy = e.clientY - finger.y;
      if (!finger.dragging) {
        if (Math.abs(dy) < DRAG_START) {
          return;
        }
        finger.dragging = true;
        // The drag is the page's from now on: the control under the finger gets no click.
        client.setPointerCapture(e.pointerId);
      }
      const scale = QM.window.scale();
      const now = e.timeStamp;
      finger.moves.push({ t: now, y: e.clientY });
      while (finger.moves.length > 2 && now - finger.moves[0].t > VELOCITY_WINDOW_MS) {
        finger.moves.shift();
      }
      trackTo(finger.from - dy / scale);
    });
    const endTouch = (e) => {
      if (!finger || e.pointerId !== finger.id) {
        return;
      }
      const f = finger;
      finger = null;
      if (!f.dragging) {
        return;
      }
      const moves = f.moves;
      let velocity = 0;
      if (e.type === 'pointerup' && moves.length >= 2) {
        const a = moves[0];
        const b = moves[moves.length - 1];
        const dt = b.t - a.t;
        if (dt > 0 && e.timeStamp - b.t < HELD_STILL_MS) {
          velocity = -((b.y - a.y) / dt) / QM.window.scale();
        }
      }
      if (Math.abs(velocity) > GLIDE_STOP * 4) {
        startGlide(tracking !== null ? tracking : currentPosition(), velocity);
      } else {
        endTracking();
      }
    };
    client.addEventListener('pointerup', endTouch);
    client.addEventListener('pointercancel', endTouch);
    // A long press on the page opens no menu of the browser's.
    client.addEventListener('contextmenu', (e) => {
      if (!e.target.closest('input')) {
        e.preventDefault();
      }
    });
  }

  return { SCROLL_BAR_WIDTH, buildScrollBar, showScrollBar, attachPointer, scrollBy, lastPressStoppedGlide };
})();
