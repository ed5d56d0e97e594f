// The web reader's window: its elements (caption, menu bar, the client area with the
// canvas and the controls' layers, the scroll bar), how it fills the browser's viewport,
// and the pixel ratio its canvases follow.
//
// The core lays the window out once at its natural size, the same on every screen. The
// window is then scaled as a whole to the viewport's width or height, whichever binds, and
// its canvases get backing stores at the device's pixels for that scale, so that text and
// lines stay sharp. A resize or a rotation scales it again at once. On a touch screen
// every target grows to a finger's size around its control, the menu bar grows, and on a
// narrow screen the scroll bar lies thin over the page's right edge, so that the page
// takes the whole width.

/* global Module */
QM.window = (function () {
  'use strict';

  const state = QM.state;
  const el = QM.el;
  const place = QM.place;

  // The screen the core is told of: the window takes 92% of its height and is three
  // quarters as wide, whatever the browser's room.
  const NATURAL_SCREEN_HEIGHT = 768;
  const CAPTION_HEIGHT = 22;
  const MENU_BAR_HEIGHT = 20;
  const BORDER = 1;
  const MARGIN = 8; // CSS pixels round the window where the viewport is wide
  const NARROW = 600; // CSS pixels: a viewport narrower than this is a phone's
  const TOUCH_TARGET = 44; // CSS pixels

  let scale = 1;
  let touchMode = false;
  let narrowMode = false;

  function screenHeight() {
    return NATURAL_SCREEN_HEIGHT;
  }

  // The window's scale: CSS pixels for one of its own.
  function currentScale() {
    return scale;
  }

  // The scale, while targets are sized for a finger; else 0.
  function touchScale() {
    return touchMode ? scale : 0;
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

    const stage = el('div', 'qm-stage');
    const frame = el('section', 'qm-window', { 'aria-label': title, 'aria-hidden': 'true' });
    frame.style.visibility = 'hidden';

    const caption = el('div', 'qm-caption');
    caption.textContent = title;
    document.title = title;

    const bar = el('div', 'qm-bar');
    const menubar = el('div', 'qm-menubar', { role: 'menubar', 'aria-label': 'Menu bar' });
    const menu = QM.menu.buildMenu(menuTitle, items);
    menubar.append(menu.title, menu.popup);
    const note = document.getElementById('qm-sound-note');
    const theme = el('button', 'qm-theme', { type: 'button', 'aria-pressed': 'false' });
    theme.textContent = 'Night';
    theme.title = 'Light text on a dark page';
    theme.addEventListener('click', () => QM.theme.toggle());
    bar.append(menubar);
    if (note) {
      bar.append(note);
    }
    bar.append(theme);

    const body = el('div', 'qm-body');
    const client = el('div', 'qm-client', { tabindex: '-1' });
    place(client, 0, 0, clientWidth, clientHeight);
    const canvas = QM.draw.makeCanvas(clientWidth, clientHeight);
    canvas.className = 'qm-canvas';
    // The page: its text (visually hidden: the canvas shows it), its pictures by their
    // titles, and its controls, in reading order in one labelled region.
    const layer = el('div', 'qm-controls', {
      'aria-live': 'polite',
      role: 'region',
      'aria-label': 'Page',
    });
    const iconbar = el('div', 'qm-iconbar', { role: 'toolbar', 'aria-label': 'Icon bar' });
    client.append(canvas, layer, iconbar);
    // An element with hidden overflow can still be scrolled by focus; it must never be.
    client.addEventListener('scroll', () => {
      client.scrollTop = 0;
      client.scrollLeft = 0;
    });

    const scrollBar = QM.scroll.buildScrollBar(clientHeight);
    body.append(client, scrollBar.element);
    frame.append(caption, bar, body);
    stage.append(frame);
    desk.append(stage);

    state.win = {
      stage,
      frame,
      theme,
      body,
      client,
      canvas,
      ctx: canvas.getContext('2d'),
      pageText: layer,
      layer,
      iconbar,
      menu,
      bar: scrollBar,
      menuRow: bar,
      clientWidth,
      clientHeight,
      clip: null,
    };
    QM.theme.showChoice();
    fit();
    QM.keys.attachKeys();
    QM.scroll.attachPointer(client, body);
    return { width: clientWidth, height: clientHeight };
  }

  // Sizes and scales the window to the viewport; the canvases follow the new scale.
  function fit() {
    const win = state.win;
    if (!win) {
      return;
    }
    const viewWidth = Math.max(1, document.documentElement.clientWidth || window.innerWidth);
    const viewHeight = Math.max(1, window.innerHeight);
    narrowMode = viewWidth < NARROW;
    touchMode = narrowMode || window.matchMedia('(pointer: coarse)').matches;
    const margin = narrowMode ? 0 : MARGIN;
    const SCROLL_BAR_WIDTH = QM.scroll.SCROLL_BAR_WIDTH;
    const frameWidth = win.clientWidth + 2 * BORDER + (narrowMode ? 0 : SCROLL_BAR_WIDTH);
    const roomWidth = Math.max(1, viewWidth - 2 * margin);
    const roomHeight = Math.max(1, viewHeight - 2 * margin);
    const scaleFor = (menuHeight) =>
      Math.min(
        roomWidth / frameWidth,
        roomHeight / (win.clientHeight + 2 * BORDER + CAPTION_HEIGHT + menuHeight),
      );
    // On a touch screen the menu bar is a finger's height at the scale it leads to.
    let menuHeight = MENU_BAR_HEIGHT;
    let s = scaleFor(menuHeight);
    if (touchMode) {
      for (let i = 0; i < 3; i++) {
        menuHeight = Math.max(MENU_BAR_HEIGHT, Math.ceil(TOUCH_TARGET / s));
        s = scaleFor(menuHeight);
      }
    }
    scale = s;
    const frameHeight = win.clientHeight + 2 * BORDER + CAPTION_HEIGHT + menuHeight;

    document.documentElement.classList.toggle('qm-touch', touchMode);
    document.documentElement.classList.toggle('qm-narrow', narrowMode);
    document.documentElement.style.setProperty('--qm-scale', String(s));
    document.documentElement.style.setProperty('--qm-menu-height', menuHeight + 'px');
    document.documentElement.style.setProperty('--qm-ring-width', Math.max(2, Math.ceil(2 / s - 1e-6)) + 'px');
    win.frame.style.width = frameWidth + 'px';
    win.frame.style.height = frameHeight + 'px';
    win.body.style.height = win.clientHeight + 'px';
    win.frame.style.transform = 'scale(' + s + ')';
    // The window sits in the middle of the viewport, on whole device pixels.
    const device = window.devicePixelRatio || 1;
    const shownWidth = frameWidth * s;
    const shownHeight = frameHeight * s;
    const left = Math.round(((viewWidth - shownWidth) / 2) * device) / device;
    const top = narrowMode ? 0 : Math.round(((viewHeight - shownHeight) / 2) * device) / device;
    place(win.stage, left, top, shownWidth, shownHeight);

    win.frameWidth = frameWidth;

    const ratio = device * s;
    if (ratio !== state.dpr) {
      state.dpr = ratio;
      win.ctx = QM.draw.sizeCanvas(win.canvas, win.clientWidth, win.clientHeight);
      for (const c of QM.controls.all.values()) {
        if (c.canvas) {
          c.drawnWidth = -1; // sized and drawn again
          QM.controls.positionControl(c);
        }
      }
      QM.bridge.callCore(() => Module._qm_repaint());
    }
    QM.controls.placeAllHits();
    placeScrollBar();
  }

  // The scroll bar: beside the page; or on a touch screen thin over the page's right edge,
  // above the icon bar, with a finger's room for its arrows and track.
  function placeScrollBar() {
    const win = state.win;
    if (!win || !win.frameWidth) {
      return;
    }
    const SCROLL_BAR_WIDTH = QM.scroll.SCROLL_BAR_WIDTH;
    const finger = Math.ceil(TOUCH_TARGET / scale);
    const barWidth = touchMode ? finger : SCROLL_BAR_WIDTH;
    const barHeight = touchMode ? Math.floor(QM.controls.iconTargetsTop()) : win.clientHeight;
    const arrow = touchMode ? Math.min(finger, Math.floor(barHeight / 3)) : SCROLL_BAR_WIDTH;
    const barLeft = touchMode ? win.frameWidth - 2 * BORDER - barWidth : win.clientWidth;
    if (win.barPlace === [barLeft, barWidth, barHeight, arrow].join()) {
      return;
    }
    win.barPlace = [barLeft, barWidth, barHeight, arrow].join();
    win.bar.layout(barHeight, barWidth, arrow);
    place(win.bar.element, barLeft, 0, barWidth, barHeight);
    win.bar.element.classList.toggle('qm-overlay', touchMode);
  }

  function showWindow() {
    const win = state.win;
    if (!win) {
      return;
    }
    // The first page is shown with its pictures, if they come soon.
    QM.draw.picturesSettled(state.windowShown ? 0 : 3000).then(() => {
      if (state.win !== win) {
        return;
      }
      const status = document.getElementById('qm-status');
      if (status) {
        status.hidden = true;
      }
      win.frame.style.visibility = '';
      win.frame.removeAttribute('aria-hidden');
      if (!state.windowShown) {
        state.windowShown = true;
        QM.bridge.firstPageShown();
      }
    });
  }

  function destroyWindow() {
    const win = state.win;
    if (!win) {
      return;
    }
    const note = document.getElementById('qm-sound-note');
    if (note && win.frame.contains(note)) {
      document.body.append(note);
    }
    QM.controls.destroyAll();
    QM.bridge.killAllTimers();
    win.bar.stop();
    win.stage.remove();
    state.win = null;
  }

  // A resize, a rotation, browser zoom or a move to another screen: the window is fitted
  // again at once.
  function watchViewport() {
    window.addEventListener('resize', fit);
    window.addEventListener('orientationchange', fit);
    if (window.visualViewport) {
      window.visualViewport.addEventListener('resize', fit);
    }
    const watch = () => {
      const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener(
        'change',
        () => {
          fit();
          watch();
        },
        { once: true },
      );
    };
    watch();
  }

  return {
    screenHeight,
    createWindow,
    showWindow,
    destroyWindow,
    watchViewport,
    fit,
    placeScrollBar,
    scale: currentScale,
    touchScale,
  };
})();
