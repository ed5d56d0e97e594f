// The web reader's menu: the menu bar's one drop-down menu (a click, Alt and its letter, or
// F10 opens it; the arrows, Home, End, Enter, Escape and the underlined letters work in
// it), whose commands go to the core.

/* global Module */
QM.menu = (function () {
  'use strict';

  const state = QM.state;
  const el = QM.el;
  const mnemonicElement = QM.mnemonicElement;

  const callCore = (fn) => QM.bridge.callCore(fn);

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
        const target = returnFocus && document.contains(returnFocus) ? returnFocus : state.win && state.win.client;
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

  return { buildMenu };
})();
