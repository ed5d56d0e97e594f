// The web reader on phones, tablets and slow networks, in headless Chromium: the reader
// built with the test book (fixture.book) at four screen sizes side by side, a desktop
// 1280x800 with a mouse and a tablet and two phones with touch, each played by its own
// means (touch drags and taps on the touch screens); axe-core on every kind of page; the
// site's weight and what is fetched before the first page; reading offline; and bad input.
//
// usage: node devices.mjs --url URL --site DIR [--book-url URL --book-site DIR]
//                         [--update-url URL --update-site DIR] [--artefacts DIR] [--chromium PATH]
// (--update-site is a copy of the test site that the run builds anew, to see a new build
// replace the offline copy of the last.)
// Prints one line per case and a last line "N passed, M failed"; exits 1 on any failure.
// How it reads and drives the page (layout, touch, axe-core, bytes) is in device_page.mjs.

import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { check, assert, assertEqual, sleep, until, finish } from './harness.mjs';
import {
  assertFits,
  axe,
  centre,
  choose,
  contrast,
  firstPageBytes,
  kb,
  layout,
  longPress,
  pageText,
  parseColour,
  scrollPosition,
  siteBytes,
  siteKept,
  TOUCH_TARGET,
  touchDrag,
  touchTargets,
  waitForHeading,
} from './device_page.mjs';

const options = {
  url: '',
  site: '',
  bookUrl: '',
  bookSite: '',
  updateUrl: '',
  updateSite: '',
  artefacts: 'test-artefacts',
  chromium: '/usr/bin/chromium',
};
const FLAGS = {
  '--url': 'url',
  '--site': 'site',
  '--book-url': 'bookUrl',
  '--book-site': 'bookSite',
  '--update-url': 'updateUrl',
  '--update-site': 'updateSite',
  '--artefacts': 'artefacts',
  '--chromium': 'chromium',
};
for (let i = 2; i < process.argv.length; i += 2) {
  const key = FLAGS[process.argv[i]];
  if (!key || i + 1 >= process.argv.length) {
    console.error('usage: node devices.mjs --url URL --site DIR [--book-url URL --book-site DIR] ...');
    process.exit(2);
  }
  options[key] = process.argv[i + 1];
}
if (!options.url || !options.site) {
  console.error('devices: --url and --site are required');
  process.exit(2);
}
fs.mkdirSync(options.artefacts, { recursive: true });

const STATE_KEY = 'Tavrel3Quillmoor.dat';
const THEME_KEY = 'Tavrel3Quillmoor.theme';
const SITE_LIMIT = 3 * 1024 * 1024;
const FIRST_PAGE_LIMIT = 600 * 1024;

// ---- The devices ----------------------------------------------------------------------------

const DEVICES = [
  { name: 'desktop', width: 1280, height: 800, touch: false, scale: 1 },
  { name: 'tablet', width: 768, height: 1024, touch: true, scale: 2 },
  { name: 'phone', width: 390, height: 844, touch: true, scale: 3 },
  { name: 'small phone', width: 360, height: 640, touch: true, scale: 2 },
];

const runningAsRoot = typeof process.getuid === 'function' && process.getuid() === 0;
const browser = await chromium.launch({
  executablePath: options.chromium,
  headless: true,
  args: runningAsRoot ? ['--no-sandbox'] : [],
});

async function openDevice(d, url, extra = {}) {
  const context = await browser.newContext({
    viewport: { width: d.width, height: d.height },
    deviceScaleFactor: d.scale,
    hasTouch: d.touch,
    isMobile: d.touch,
    ...extra,
  });
  const page = await context.newPage();
  const device = { ...d, context, page, errors: [], notes: [], cdp: await context.newCDPSession(page) };
  page.on('pageerror', (e) => device.errors.push(e.stack || e.message));
  page.on('console', (m) => {
    if (m.type() === 'error' && !/favicon/.test(m.text())) {
      device.errors.push(m.text());
    } else if (m.type() === 'warning') {
      device.notes.push(m.text());
    }
  });
  page.on('dialog', (dialog) => dialog.accept());
  await page.goto(url);
  await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
  return device;
}

async function shot(device, name) {
  await device.page.screenshot({ path: path.join(options.artefacts, `${device.name.replace(' ', '-')}-${name}.png`) });
}

// One device's walk through the test book.
async function walk(d) {
  const tag = `${d.name} ${d.width}x${d.height}`;
  let device = null;
  await check(`${tag}: the window fills the viewport, with nothing cut off`, async () => {
    device = await openDevice(d, options.url);
    await device.page.getByRole('button', { name: 'INSTRUCTIONS', exact: true }).waitFor({ timeout: 10000 });
    assertFits(await layout(device.page), 'the book information screen');
    const sharp = await device.page.evaluate(() => {
      const c = document.querySelector('.qm-canvas');
      return { backing: c.width, shown: c.getBoundingClientRect().width * devicePixelRatio };
    });
    assert(Math.abs(sharp.backing - sharp.shown) <= 1, `the canvas is not drawn at device pixels: ${JSON.stringify(sharp)}`);
    await axe(device.page, 'the book information screen');
    await shot(device, '1-book-information');
  });
  if (!device) {
    return;
  }
  const page = device.page;

  await check(`${tag}: every touch target is at least ${TOUCH_TARGET}x${TOUCH_TARGET}`, async () => {
    if (!d.touch) {
      return;
    }
    await choose(device, page.getByRole('button', { name: 'Next', exact: true }));
    await waitForHeading(page, 'The Gate');
    const targets = await touchTargets(page);
    assert(targets.length >= 10, `only ${targets.length} targets`);
    const small = targets.filter((t) => t.width < TOUCH_TARGET - 0.5 || t.height < TOUCH_TARGET - 0.5 || !t.reaches);
    assertEqual(small, [], 'targets too small, or whose middle reaches another control');
    await axe(page, 'a story page');
    await shot(device, '2-the-gate');
  });

  await check(`${tag}: taps choose; a long press chooses nothing`, async () => {
    if (!d.touch) {
      await choose(device, page.getByRole('button', { name: 'Next', exact: true }));
      await waitForHeading(page, 'The Gate');
    } else {
      const r = await page.getByRole('button', { name: 'Open the gate', exact: true }).boundingBox();
      const c = centre(r);
      await longPress(device.cdp, c.x, c.y, 900);
      await sleep(200);
      assertEqual((await pageText(page)).split('\n')[0], 'The Gate', 'the page after a long press');
    }
    // While the gate is read, the yard's picture (a choice away) is fetched ahead.
    await until(
      page,
      () => performance.getEntriesByType('resource').some((r) => r.name.endsWith('/pictures/1716.webp')),
      null,
      'the next page\'s picture fetched ahead',
      5000,
    );
    await choose(device, page.getByRole('button', { name: 'Open the gate', exact: true }));
    await waitForHeading(page, 'The Yard');
    await choose(device, page.getByRole('button', { name: 'Take the Lantern', exact: true }));
    await waitForHeading(page, 'The Riddle Door');
  });

  await check(`${tag}: an answer typed in the field; the field covers no text`, async () => {
    const field = page.getByRole('textbox', { name: 'Your answer' });
    await field.waitFor();
    await axe(page, 'an answer page');
    // The canvas under the field holds no letter of the page.
    const covered = await page.evaluate(() => {
      const input = document.querySelector('.qm-edit');
      const canvas = document.querySelector('.qm-canvas');
      const ratio = canvas.width / canvas.offsetWidth;
      const x = input.offsetLeft;
      const y = input.offsetTop;
      const data = canvas
        .getContext('2d')
        .getImageData(x * ratio, y * ratio, input.offsetWidth * ratio, input.offsetHeight * ratio).data;
      let ink = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] + data[i + 1] + data[i + 2] < 3 * 160) {
          ink++;
        }
      }
      return ink;
    });
    assertEqual(covered, 0, 'pixels of text under the answer field');
    if (d.touch) {
      await field.evaluate((e) => e.blur());
      await choose(device, field);
      assertEqual(await field.evaluate((e) => e === document.activeElement), true, 'a tap focuses the field');
    }
    await page.keyboard.press('Control+a');
    await page.keyboard.type('Echo');
    await shot(device, '3-answer');
    await page.keyboard.press('Enter');
    await waitForHeading(page, 'The Door Opens');
  });

  await check(`${tag}: a hotword below the fold stays in the tree; dragged into view, a tap chooses it`, async () => {
    const walkOn = page.getByRole('button', { name: 'Walk on', exact: true });
    await walkOn.waitFor({ state: 'attached', timeout: 3000 }).catch(() => {});
    assertEqual(await walkOn.count(), 1, 'the button below the fold in the accessibility tree');
    assert(await walkOn.evaluate((e) => e.classList.contains('qm-out')), 'the button below the fold is shown');
    const inRegion = await page.evaluate(() => {
      const region = document.querySelector('[role="region"][aria-label="Page"]');
      const order = Array.from(region.children).map((e) => e.tagName + ':' + e.textContent.trim().slice(0, 12));
      return { heading: region.querySelector('h1') && region.querySelector('h1').textContent, order };
    });
    assertEqual(inRegion.heading, 'The Door Opens', 'the heading in the page region');
    assertEqual(inRegion.order[inRegion.order.length - 1], 'BUTTON:Walk on', 'the button comes after the text');
    await axe(page, 'a story page with a hotword out of view');
    if (!d.touch) {
      // Tab reaches it, and focus brings it into view.
      await page.locator('.qm-canvas').click({ position: { x: 100, y: 100 } });
      await walkOn.focus();
      await page.waitForFunction(() => !document.querySelector('.qm-controls [data-control-id].qm-out'));
      await page.keyboard.press('Enter');
      await waitForHeading(page, 'The End');
      return;
    }
    const client = await page.locator('.qm-client').boundingBox();
    const x = client.x + client.width * 0.4;
    const before = await scrollPosition(page);
    // A slow drag moves the page with the finger: about the drag's length, in the
    // window's pixels.
    const scale = await page.evaluate(() => document.querySelector('.qm-client').getBoundingClientRect().width / document.querySelector('.qm-client').offsetWidth);
    await touchDrag(device.cdp, x, client.y + client.height * 0.6, client.y + client.height * 0.6 - 100, 10, 40, 400);
    await sleep(300);
    const dragged = (await scrollPosition(page)) - before;
    assert(Math.abs(dragged - 100 / scale) <= 8, `a 100 pixel drag moved the page ${dragged}, not ${100 / scale}`);
    // A quick flick goes on after the finger lets go.
    const beforeFlick = await scrollPosition(page);
    await touchDrag(device.cdp, x, client.y + client.height * 0.7, client.y + client.height * 0.5, 4, 8);
    const atRelease = await scrollPosition(page);
    await sleep(700);
    const afterGlide = await scrollPosition(page);
    assert(afterGlide > atRelease || afterGlide === (await page.evaluate(() => Number(document.querySelector('.qm-scrollbar').getAttribute('aria-valuemax')))),
      `no momentum: ${beforeFlick} -> ${atRelease} at release -> ${afterGlide}`);
    // Then drags until the button is in view.
    for (let i = 0; i < 12 && (await walkOn.evaluate((e) => e.classList.contains('qm-out'))); i++) {
      await touchDrag(device.cdp, x, client.y + client.height * 0.8, client.y + client.height * 0.3, 8, 30);
      await sleep(100);
    }
    assert(!(await walkOn.evaluate((e) => e.classList.contains('qm-out'))), 'the drags did not bring the button into view');
    // A tap while the page glides stops it and chooses nothing; once it is still, a tap
    // chooses.
    let still = -1;
    for (let p = await scrollPosition(page); p !== still; p = await scrollPosition(page)) {
      still = p;
      await sleep(150);
    }
    assertFits(await layout(page), 'the scrolled page');
    await shot(device, '4-dragged');
    await choose(device, walkOn);
    await waitForHeading(page, 'The End');
  });

  await check(`${tag}: the scroll arrows and track work by ${d.touch ? 'touch' : 'mouse'}`, async () => {
    await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Objective', exact: true }).click();
    await waitForHeading(page, 'Your Task');
    const tap = async (selector, offsetY = 0) => {
      const r = await page.locator(selector).boundingBox();
      const c = centre(r);
      if (d.touch) {
        await page.touchscreen.tap(c.x, c.y + offsetY);
      } else {
        await page.mouse.click(c.x, c.y + offsetY);
      }
    };
    assertEqual(await scrollPosition(page), 0, 'the page at its top');
    await tap('.qm-sb-down');
    await page.waitForFunction(() => document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow') !== '0');
    const line = await scrollPosition(page);
    assertEqual(line, 16, 'a tap on the down arrow');
    const track = await page.locator('.qm-sb-track').boundingBox();
    if (d.touch) {
      await page.touchscreen.tap(track.x + track.width / 2, track.y + track.height - 4);
    } else {
      await page.mouse.click(track.x + track.width / 2, track.y + track.height - 4);
    }
    await page.waitForFunction((l) => Number(document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow')) > l, line);
    await tap('.qm-sb-up');
    await sleep(100);
    assert((await scrollPosition(page)) > 0, 'the up arrow went too far');
    await axe(page, 'a long page without controls');
  });

  await check(`${tag}: the inventory, the hints page and the sounds screen pass axe-core`, async () => {
    await choose(device, page.getByRole('button', { name: 'Information', exact: true }));
    await page.waitForFunction(() => /^You have the following items/m.test(QMWeb.pageText()));
    await axe(page, 'the inventory');
    await shot(device, '5-inventory');
    await choose(device, page.getByRole('button', { name: 'Return', exact: true }));
    await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Hints', exact: true }).click();
    await sleep(300);
    await axe(page, 'the hints page');
    await shot(device, '6-hints');
    await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
    if (d.touch) {
      // The open menu's items are a finger's height too.
      const items = (await touchTargets(page)).filter((t) => /Start at|Exit|Sounds/.test(t.name));
      assertEqual(items.length, 3, 'menu items measured');
      const small = items.filter((t) => t.height < TOUCH_TARGET - 0.5 || t.width < TOUCH_TARGET - 0.5 || !t.reaches);
      assertEqual(small, [], 'menu items too small');
    }
    await page.getByRole('menuitem', { name: 'Sounds', exact: true }).click();
    await page.getByRole('checkbox', { name: 'Sound' }).waitFor();
    await axe(page, 'the sounds screen');
    if (d.touch) {
      const small = (await touchTargets(page)).filter((t) => t.width < TOUCH_TARGET - 0.5 || t.height < TOUCH_TARGET - 0.5 || !t.reaches);
      assertEqual(small, [], 'targets on the sounds screen too small');
      // A tap on the check box's target sets it.
      const box = page.getByRole('checkbox', { name: 'Sound' });
      const was = await box.isChecked();
      await choose(device, page.locator('.qm-checkbox[data-control-id="518"]'));
      assertEqual(await box.isChecked(), !was, 'a tap on the check box');
    }
    await shot(device, '7-sounds');
    await choose(device, page.getByRole('button', { name: 'Ok', exact: true }));
  });

  await check(`${tag}: the focus ring is 2 pixels or more at 3:1 in both themes; the night theme is kept beside the record`, async () => {
    const record = await page.evaluate((k) => localStorage.getItem(k), STATE_KEY);
    for (const theme of ['day', 'night']) {
      if ((await page.evaluate(() => QMWeb.theme())) !== theme) {
        await choose(device, page.locator('.qm-theme'));
        await page.waitForFunction((t) => QMWeb.theme() === t, theme);
      }
      await page.locator('.qm-client').focus();
      await page.keyboard.press('Tab');
      const ring = await page.evaluate(() => {
        const e = document.activeElement;
        const s = getComputedStyle(e);
        const paper = getComputedStyle(document.documentElement).getPropertyValue('--qm-paper').trim();
        // A ring drawn inside the control lies on its face, else on the page around it.
        const under = parseFloat(s.outlineOffset) < 0 ? s.backgroundColor : null;
        // The ring's width on the screen: the window is scaled as a whole.
        const client = document.querySelector('.qm-client');
        const scale = client.getBoundingClientRect().width / client.offsetWidth;
        const width = parseFloat(s.outlineWidth) * (e.closest('.qm-window') ? scale : 1);
        return { tag: e.tagName, width, style: s.outlineStyle, colour: s.outlineColor, paper, under };
      });
      assert(ring.style !== 'none' && ring.width >= 1.99, `${theme}: the ring is ${ring.width}px ${ring.style} on ${ring.tag}`);
      const hex = ring.paper.replace('#', '');
      const paper = [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));
      const ratio = contrast(parseColour(ring.colour), ring.under ? parseColour(ring.under) : paper);
      assert(ratio >= 3, `${theme}: the ring's contrast is ${ratio.toFixed(2)}:1`);
      // The page's paper follows the theme; the canvas shows it.
      const corner = await page.evaluate(() => {
        const c = document.querySelector('.qm-canvas');
        return Array.from(c.getContext('2d').getImageData(c.width - 40, c.height / 2, 1, 1).data.slice(0, 3));
      });
      assertEqual(corner, paper, `${theme}: the page's paper`);
      await axe(page, `a page in the ${theme} theme`);
      await shot(device, `8-${theme}`);
    }
    assertEqual(await page.evaluate((k) => localStorage.getItem(k), THEME_KEY), 'night', 'the kept theme');
    assertEqual(await page.evaluate((k) => localStorage.getItem(k), STATE_KEY), record, 'the record after the theme changed');
  });

  await check(`${tag}: a resize${d.touch ? ' or a rotation' : ''} fits the window again at once`, async () => {
    const turned = d.touch ? { width: d.height, height: d.width } : { width: 800, height: 500 };
    await page.setViewportSize(turned);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    assertFits(await layout(page), `${turned.width}x${turned.height}`);
    await shot(device, '9-turned');
    await page.setViewportSize({ width: d.width, height: d.height });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    assertFits(await layout(page), 'back');
  });

  await check(`${tag}: no script error`, async () => {
    assertEqual(device.errors, [], 'errors');
  });
  return device;
}

// ---- Offline and bad input (on the phone) ---------------------------------------------------

async function offline(d) {
  const tag = `${d.name} ${d.width}x${d.height}`;
  let device = null;
  await check(`${tag}: after one visit the book reads offline, from its record`, async () => {
    device = await openDevice(d, options.url);
    const page = device.page;
    await page.getByRole('button', { name: 'INSTRUCTIONS', exact: true }).waitFor({ timeout: 10000 });
    await choose(device, page.getByRole('button', { name: 'Next', exact: true }));
    await waitForHeading(page, 'The Gate');
    await choose(device, page.getByRole('button', { name: 'Open the gate', exact: true }));
    await waitForHeading(page, 'The Yard');
    // The worker has kept the whole site.
    await until(
      page,
      siteKept,
      null,
      'the worker keeps the site',
    );
    await device.context.setOffline(true);
    await page.reload();
    await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
    await waitForHeading(page, 'The Yard');
    const record = await page.evaluate((k) => localStorage.getItem(k), STATE_KEY);
    assert(/^[0-9a-f]{144}$/.test(record || ''), `the record: ${record}`);
    assertEqual(Buffer.from(record, 'hex').readInt16LE(0), 13, 'the saved paragraph');
    await choose(device, page.getByRole('button', { name: 'Take the Lantern', exact: true }));
    await waitForHeading(page, 'The Riddle Door');
    await shot(device, 'offline');
    await device.context.setOffline(false);
  });
  if (!device) {
    return;
  }
  const page = device.page;

  await check(`${tag}: a new build replaces the cache as a whole`, async () => {
    const result = await page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      const text = await (await fetch('sw.js', { cache: 'no-store' })).text();
      const version = /const CACHE = PREFIX \+ '([0-9a-f]+)'/.exec(text);
      return { names: await caches.keys(), version: version && version[1], scope: reg.scope };
    });
    assertEqual(result.names, [`quillmoor-${result.version}`], 'the caches');
  });

  await check(`${tag}: a missing picture or sound, a failed fetch, a corrupt cache: the page shows without them`, async () => {
    // The yard's picture is damaged in the cache; the gate's picture and the sounds are
    // missing from it, and the network is gone, so that their fetches fail.
    await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names[0]);
      await cache.put(new Request('pictures/1716.webp'), new Response('not a picture', { headers: { 'Content-Type': 'image/webp' } }));
      await cache.delete('pictures/1729.webp');
      await cache.delete('sounds/THEME_OPENING.ogg');
      await cache.delete('sounds/DOOR_CREAK.ogg');
    });
    await device.context.setOffline(true);
    device.notes.length = 0;
    await page.reload();
    await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
    await waitForHeading(page, 'The Riddle Door');
    await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Start at the Beginning', exact: true }).click();
    await waitForHeading(page, 'The Gate');
    const gate = await pageText(page);
    assert(gate.includes('Picture: Inkwell village at dawn'), `the missing picture is not named:\n${gate}`);
    await choose(device, page.getByRole('button', { name: 'Open the gate', exact: true }));
    await waitForHeading(page, 'The Yard');
    await page.waitForFunction(() => QMWeb.picturesPending() === 0);
    await sleep(300);
    const notes = device.notes.join('\n');
    assert(/picture 1729 is missing/.test(notes), `no note of the missing picture:\n${notes}`);
    assert(/picture 1716 is missing/.test(notes), `no note of the damaged picture:\n${notes}`);
    const sound = await page.evaluate(() => QMWeb.soundState());
    if (sound.running) {
      assert(/sound DOOR_CREAK is missing/.test(notes), `no note of the missing sound:\n${notes}`);
    }
    // The reader plays on, and the record keeps the place and the items.
    await choose(device, page.getByRole('button', { name: 'Take the Lantern', exact: true }));
    await waitForHeading(page, 'The Riddle Door');
    await shot(device, 'bad-input');
    const record = await page.evaluate((k) => localStorage.getItem(k), STATE_KEY);
    assert(/^[0-9a-f]{144}$/.test(record || ''), `the record after bad input: ${record}`);
    // (The browser itself logs each failed fetch as an error; the script logs none.)
    const errors = device.errors.filter((e) => !/^Failed to load resource: net::ERR_/.test(e));
    assertEqual(errors, [], 'script errors');
    await device.context.setOffline(false);
  });
  await device.context.close();
}

// A new build: the site changes, and its worker's cache takes the place of the last one.
async function update() {
  if (!options.updateUrl || !options.updateSite) {
    return;
  }
  await check('a new build replaces the offline copy of the last as a whole', async () => {
    const device = await openDevice(DEVICES[0], options.updateUrl);
    const page = device.page;
    const cacheNames = () => page.evaluate(() => caches.keys());
    const workerVersion = () =>
      page.evaluate(async () => {
        const text = await (await fetch('sw.js', { cache: 'no-store' })).text();
        return /const CACHE = PREFIX \+ '([0-9a-f]+)'/.exec(text)[1];
      });
    await until(
      page,
      siteKept,
      null,
      'the first build kept',
    );
    const first = await cacheNames();
    assertEqual(first, [`quillmoor-${await workerVersion()}`], 'the first build\'s cache');
    // The next build: one file changes, and the worker is made again.
    const index = path.join(options.updateSite, 'index.html');
    fs.appendFileSync(index, '<!-- the next build -->\n');
    // (The test server dates files to the second: the change is dated later, as a build a
    // moment after the first visit would be.)
    const later = new Date(Date.now() + 5000);
    fs.utimesSync(index, later, later);
    const maker = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../platform/web/make_offline.py');
    execFileSync('python3', [maker, options.updateSite]);
    const next = `quillmoor-${await workerVersion()}`;
    assert(next !== first[0], 'the next build has the same cache name');
    await page.reload();
    await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
    await until(
      page,
      async (n) => {
        const reg = await navigator.serviceWorker.getRegistration();
        const settled = reg && reg.active && reg.active.state === 'activated' && !reg.installing && !reg.waiting;
        return settled && JSON.stringify(await caches.keys()) === JSON.stringify([n]);
      },
      next,
      'the next build replaces the cache',
    );
    await page.reload();
    await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
    const served = await page.evaluate(() => new XMLSerializer().serializeToString(document).includes('the next build'));
    assert(served, 'the page is not the next build\'s');
    await device.context.setOffline(true);
    await page.reload();
    await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
    await device.context.setOffline(false);
    assertEqual(device.errors, [], 'script errors');
    await device.context.close();
  });
}

// ---- Weight -----------------------------------------------------------------------------------

async function weight() {
  const sites = [{ name: 'the test book', url: options.url, dir: options.site }];
  if (options.bookUrl && options.bookSite) {
    sites.push({ name: 'the Quillmoor book', url: options.bookUrl, dir: options.bookSite });
  }
  for (const s of sites) {
    await check(`${s.name}: the site weighs at most 3 MB; the first page comes after at most 600 KB`, async () => {
      const total = siteBytes(s.dir);
      const device = await openDevice(DEVICES[2], s.url);
      await device.page.waitForFunction(() => performance.getEntriesByName('qm-first-page').length > 0, null, {
        timeout: 15000,
      });
      const first = await firstPageBytes(device.page);
      await device.context.close();
      console.log(
        `     ${s.name}: site ${kb(total)} (${total} bytes); first page drawn after ${kb(first.bytes)} (${first.bytes} bytes, ${first.files.length} files, ${first.at} ms)`,
      );
      assert(total <= SITE_LIMIT, `the site weighs ${total} bytes`);
      assert(first.bytes <= FIRST_PAGE_LIMIT, `${first.bytes} bytes before the first page:\n${first.files.join('\n')}`);
    });
  }
}

// ---- Neighbours ------------------------------------------------------------------------------

// On a phone the real book's study has two choices on lines one under the other: the
// fingers' targets reach past each face but never over the other's, and a tap on each
// face chooses that one.
async function neighbours(d) {
  await check(`${d.name}: choices on neighbouring lines have targets that do not overlap; a tap chooses the one tapped`, async () => {
    for (const [name, heading] of [
      ['Read the note', 'The Note'],
      ["Look at Grandmother's desk", "Grandmother's Desk"],
    ]) {
      const device = await openDevice(d, options.bookUrl);
      const page = device.page;
      await page.getByRole('button', { name: 'INSTRUCTIONS', exact: true }).waitFor({ timeout: 10000 });
      for (let i = 0; i < 12 && (await pageText(page)).split('\n')[0] !== 'Fog over Inkwell'; i++) {
        const next = page.getByRole('button', { name: 'Next', exact: true });
        if ((await next.count()) && (await next.isEnabled())) {
          await choose(device, next);
        }
        await sleep(600);
      }
      await waitForHeading(page, 'Fog over Inkwell');
      await choose(device, page.getByRole('button', { name: "Go down to Grandmother's study", exact: true }));
      await waitForHeading(page, "Grandmother's Study");
      const overlaps = await page.evaluate(() => {
        const hits = Array.from(document.querySelectorAll('.qm-controls > .qm-control:not(.qm-out)')).map((e) => ({
          name: e.textContent.trim(),
          r: (e.querySelector(':scope > .qm-hit') || e).getBoundingClientRect(),
        }));
        const found = [];
        for (let i = 0; i < hits.length; i++) {
          for (let j = i + 1; j < hits.length; j++) {
            const a = hits[i].r;
            const b = hits[j].r;
            if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5) {
              found.push(`${hits[i].name} ${a.top}-${a.bottom} / ${hits[j].name} ${b.top}-${b.bottom}`);
            }
          }
        }
        return found;
      });
      assertEqual(overlaps, [], 'targets that overlap');
      await choose(device, page.getByRole('button', { name, exact: true }));
      await waitForHeading(page, heading);
      assertEqual(device.errors, [], 'script errors');
      await device.context.close();
    }
  });
}

const started = Date.now();
await Promise.all([...DEVICES.map((d) => walk(d).then((dev) => dev && dev.context.close())), offline(DEVICES[2]), weight(), update(), ...(options.bookUrl ? [neighbours(DEVICES[2]), neighbours(DEVICES[3])] : [])]);
await check('the browser started in the dark follows the system: the night theme', async () => {
  const device = await openDevice(DEVICES[3], options.url, { colorScheme: 'dark' });
  assertEqual(await device.page.evaluate(() => QMWeb.theme()), 'night', 'the theme with a dark system');
  await device.context.close();
});
await browser.close();
console.log(`devices: ${Math.round((Date.now() - started) / 1000)} s`);
finish();
