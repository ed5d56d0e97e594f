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
  const TOUCH_LINE_PIXELS = 16;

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
    // A finger dragged over the page scrolls it a line at a time.
    let touch = null;
    client.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'touch' && e.target === state.win.canvas) {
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


  return { SCROLL_BAR_WIDTH, buildScrollBar, showScrollBar, attachPointer };
})();
