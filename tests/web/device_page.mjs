// The device tests' view of the web reader's page in headless Chromium: what the page
// shows (its text, heading, scroll position and layout), a finger's drags, presses and
// taps, the touch targets' sizes, axe-core's verdict, colour contrast, and the bytes
// fetched before the first page and held by the site. Used by devices.mjs.

import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { assert, assertEqual, sleep } from './harness.mjs';

const require = createRequire(import.meta.url);
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
// The least width and height of a finger's target, in CSS pixels.
export const TOUCH_TARGET = 44;

// In the page: whether the worker is active and its one cache holds every file its list
// names.
export async function siteKept() {
  const reg = await navigator.serviceWorker.getRegistration();
  const names = await caches.keys();
  if (!reg || !reg.active || names.length !== 1) {
    return false;
  }
  const text = await (await fetch('sw.js', { cache: 'no-store' })).text();
  const files = JSON.parse(/const FILES = (\[[\s\S]*?\]);/.exec(text)[1]);
  const cache = await caches.open(names[0]);
  for (const f of files) {
    if (!(await cache.match(f))) {
      return false;
    }
  }
  return true;
}

export const pageText = (page) => page.evaluate(() => QMWeb.pageText());

export async function waitForHeading(page, expected, timeout = 8000) {
  try {
    await page.waitForFunction((h) => QMWeb.pageText().split('\n')[0] === h, expected, { timeout });
  } catch (e) {
    throw new Error(`the page "${expected}" did not come; the page reads:\n${await pageText(page)}`);
  }
}

export function scrollPosition(page) {
  return page.evaluate(() => Number(document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow')));
}

// The window's layout as the viewport shows it: the window, and every control, icon and
// part of the scroll bar, in CSS pixels of the viewport.
export function layout(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const parts = Array.from(
      document.querySelectorAll(
        '.qm-caption, .qm-bar, .qm-client, .qm-scrollbar, .qm-sb-up, .qm-sb-down, .qm-iconbar > button, .qm-controls > .qm-control:not(.qm-out)',
      ),
    ).map((e) => ({ name: e.className + ' ' + (e.textContent || '').trim().slice(0, 20), ...box(e) }));
    return {
      viewport: { width: document.documentElement.clientWidth, height: window.innerHeight },
      window: box(document.querySelector('.qm-window')),
      parts,
      scrolled: { x: window.scrollX, y: window.scrollY, page: document.scrollingElement.scrollTop },
    };
  });
}

// The window fills the viewport's width or height, whichever binds, and nothing of it is
// cut off.
export function assertFits(shape, what) {
  const v = shape.viewport;
  const w = shape.window;
  const inside = (r) => r.left >= -0.5 && r.top >= -0.5 && r.right <= v.width + 0.5 && r.bottom <= v.height + 0.5;
  assert(inside(w), `${what}: the window ${JSON.stringify(w)} is cut off in ${v.width}x${v.height}`);
  for (const p of shape.parts) {
    assert(inside(p), `${what}: ${p.name} ${JSON.stringify(p)} is cut off`);
  }
  const fillsWidth = w.width >= v.width - 16 - 1;
  const fillsHeight = w.height >= v.height - 16 - 1;
  assert(fillsWidth || fillsHeight, `${what}: the window ${w.width}x${w.height} fills neither way of ${v.width}x${v.height}`);
  assertEqual(shape.scrolled, { x: 0, y: 0, page: 0 }, `${what}: the browser's page scrolled`);
}

// A finger on the touch screen, through the browser's own input (touch events, from which
// the browser makes pointer events as a phone's would).
// (A finger held still for `holdMs` before it lifts lets the page stop with it.)
export async function touchDrag(cdp, x, fromY, toY, steps = 8, stepMs = 16, holdMs = 0) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y: fromY }] });
  for (let i = 1; i <= steps; i++) {
    const y = fromY + ((toY - fromY) * i) / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
    await sleep(stepMs);
  }
  await sleep(holdMs);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export async function longPress(cdp, x, y, ms) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export function centre(r) {
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
}

// Chooses a control as the device's reader would: a tap on a touch screen, a click else.
export async function choose(device, locator) {
  const r = await locator.boundingBox();
  assert(r, 'the control is not on the screen');
  const c = centre(r);
  if (device.touch) {
    await device.page.touchscreen.tap(c.x, c.y);
  } else {
    await device.page.mouse.click(c.x, c.y);
  }
}

// Every target a finger can reach measures at least TOUCH_TARGET CSS pixels each way, and
// the middle of it reaches its control.
export async function touchTargets(page) {
  return page.evaluate(() => {
    const found = [];
    const targets = Array.from(
      document.querySelectorAll(
        '.qm-menu-title, .qm-theme, .qm-menu:not([hidden]) .qm-menu-item, .qm-iconbar > button, .qm-controls > .qm-control:not(.qm-out), .qm-sb-up, .qm-sb-down',
      ),
    );
    for (const e of targets) {
      const hit =
        e.querySelector(':scope > .qm-hit') ||
        (e.tagName === 'INPUT' ? document.querySelector('.qm-hit-field:not(.qm-out)') : null) ||
        e;
      const r = hit.getBoundingClientRect();
      const at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      const reaches = !!at && (e.contains(at) || at === hit || (hit.classList.contains('qm-hit-field') && at === hit));
      found.push({
        name: (e.getAttribute('aria-label') || e.textContent || e.className).trim().slice(0, 24),
        width: Math.round(r.width * 10) / 10,
        height: Math.round(r.height * 10) / 10,
        reaches,
      });
    }
    return found;
  });
}

// axe-core on the page once its buttons' faces are drawn: no serious or critical violation.
export async function axe(page, what) {
  await page
    .waitForFunction(() => Array.from(document.querySelectorAll('.qm-hotword')).every((b) => b.textContent.trim()), null, {
      timeout: 2000,
    })
    .catch(() => {});
  const loaded = await page.evaluate(() => typeof window.axe !== 'undefined');
  if (!loaded) {
    await page.addScriptTag({ content: AXE_SOURCE });
  }
  const result = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  assertEqual(result, [], `axe-core on ${what}`);
}

// The contrast of two colours, as WCAG counts it.
export function contrast(a, b) {
  const lum = (rgb) => {
    const [r, g, b2] = rgb.map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b2;
  };
  const [l1, l2] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (l1 + 0.05) / (l2 + 0.05);
}

export const parseColour = (css) => (css.match(/[\d.]+/g) || []).slice(0, 3).map(Number);

// What was fetched before the first page was drawn, and how much of it.
export function firstPageBytes(page) {
  return page.evaluate(() => {
    const mark = performance.getEntriesByName('qm-first-page')[0];
    if (!mark) {
      return null;
    }
    const size = (e) => e.transferSize || e.encodedBodySize || 0;
    const nav = performance.getEntriesByType('navigation')[0];
    let bytes = nav ? size(nav) : 0;
    const files = [];
    for (const r of performance.getEntriesByType('resource')) {
      if (r.startTime <= mark.startTime) {
        bytes += size(r);
        files.push(new URL(r.name).pathname);
      }
    }
    return { bytes, files, at: Math.round(mark.startTime) };
  });
}

export function siteBytes(dir) {
  let total = 0;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    total += entry.isDirectory() ? siteBytes(p) : fs.statSync(p).size;
  }
  return total;
}

export const kb = (n) => `${Math.round(n / 1024)} KB`;
