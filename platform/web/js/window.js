// The web reader's window: its elements (caption, menu bar, the client area with the
// canvas and the controls' layers, the scroll bar), the room it takes on the page, and the
// pixel ratio its canvases follow.

QM.window = (function () {
  'use strict';

  const state = QM.state;
  const el = QM.el;
  const place = QM.place;

  const CAPTION_HEIGHT = 22;
  const MENU_BAR_HEIGHT = 20;
  const BORDER = 1;

  // The room the page gives the reader, as the height of a screen: the window takes 92% of
  // it and is three quarters as wide as high, so it fits both ways.
  function screenHeight() {
    const byHeight = window.innerHeight;
    const byWidth = Math.floor(((window.innerWidth - 40) * 100 * 100) / (75 * 92));
    return Math.max(1, Math.min(byHeight, byWidth));
  }

  function createWindow(title, left, top, right, bottom, menuTitle, items) {
    const SCROLL_BAR_WIDTH = QM.scroll.SCROLL_BAR_WIDTH;
    const desk = document.getElementById('qm-desk');
    if (!desk || state.win) {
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
    const menu = QM.controls.buildMenu(menuTitle, items);
    menubar.append(menu.title, menu.popup);

    const body = el('div', 'qm-body');
    body.style.height = clientHeight + 'px';
    const client = el('div', 'qm-client', { tabindex: '-1' });
    place(client, 0, 0, clientWidth, clientHeight);
    const canvas = QM.draw.makeCanvas(clientWidth, clientHeight);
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

    const bar = QM.scroll.buildScrollBar(clientHeight);
    place(bar.element, clientWidth, 0, SCROLL_BAR_WIDTH, clientHeight);
    body.append(client, bar.element);
    frame.append(caption, menubar, body);
    desk.append(frame);

    state.win = {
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
    QM.controls.attachKeys();
    QM.scroll.attachPointer(client, body);
    return { width: clientWidth, height: clientHeight };
  }

  function showWindow() {
    const win = state.win;
    if (!win) {
      return;
    }
    const status = document.getElementById('qm-status');
    if (status) {
      status.hidden = true;
    }
    win.frame.style.visibility = '';
    win.frame.removeAttribute('aria-hidden');
    state.windowShown = true;
  }

  function destroyWindow() {
    const win = state.win;
    if (!win) {
      return;
    }
    QM.controls.destroyAll();
    QM.bridge.killAllTimers();
    win.bar.stop();
    win.frame.remove();
    state.win = null;
  }

  // Browser zoom and moving to another screen change the pixel ratio: the canvases get
  // backing stores at the new ratio and everything is drawn again.
  function checkPixelRatio() {
    const ratio = window.devicePixelRatio || 1;
    if (ratio === state.dpr) {
      return;
    }
    state.dpr = ratio;
    const win = state.win;
    if (win) {
      win.ctx = QM.draw.sizeCanvas(win.canvas, win.clientWidth, win.clientHeight);
      for (const c of QM.controls.all.values()) {
        if (c.canvas) {
          c.drawnWidth = -1; // sized and drawn again
          QM.controls.positionControl(c);
        }
      }
      QM.bridge.callCore(() => Module._qm_repaint());
    }
  }

  function watchPixelRatio() {
    window.addEventListener('resize', checkPixelRatio);
    const watch = () => {
      const query = window.matchMedia('(resolution: ' + state.dpr + 'dppx)');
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

  return { screenHeight, createWindow, showWindow, destroyWindow, watchPixelRatio };
})();
