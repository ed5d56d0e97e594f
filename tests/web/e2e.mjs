// The web reader's end-to-end test: the reader built with the test book (fixture.book) in
// headless Chromium, driven as a reader would drive it, from the opening sequence to a
// reload that finds the progress kept and a second tab that finds the book held; then a
// shorter run of the reader built with the real book, whose layout dumps of several pages
// must be those of the desktop program's page renderer at the same client size.
//
// usage: node e2e.mjs --url URL [--book-url URL] [--artefacts DIR] [--chromium PATH]
//                     [--render QUILLMOOR_RENDER]
// Prints one line per case and a last line "N passed, M failed"; exits 1 on any failure.

import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { check, assert, assertEqual, finish } from './harness.mjs';

const options = { url: '', bookUrl: '', artefacts: 'test-artefacts', chromium: '/usr/bin/chromium', render: '' };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = {
    '--url': 'url',
    '--book-url': 'bookUrl',
    '--artefacts': 'artefacts',
    '--chromium': 'chromium',
    '--render': 'render',
  }[process.argv[i]];
  if (!key || i + 1 >= process.argv.length) {
    console.error(
      'usage: node e2e.mjs --url URL [--book-url URL] [--artefacts DIR] [--chromium PATH] [--render QUILLMOOR_RENDER]',
    );
    process.exit(2);
  }
  options[key] = process.argv[i + 1];
}
if (!options.url) {
  console.error('e2e: --url is required');
  process.exit(2);
}
fs.mkdirSync(options.artefacts, { recursive: true });

const STATE_KEY = 'Tavrel3Quillmoor.dat';
const OPENING_TIMEOUT = 10000;

// ---- Reading the page ---------------------------------------------------------------------

const pageText = (page) => page.evaluate(() => QMWeb.pageText());

async function heading(page) {
  return (await pageText(page)).split('\n')[0];
}

async function waitForHeading(page, expected, timeout = 5000) {
  try {
    await page.waitForFunction((h) => QMWeb.pageText().split('\n')[0] === h, expected, { timeout });
  } catch (e) {
    throw new Error(`the page "${expected}" did not come; the page reads:\n${await pageText(page)}`);
  }
}

async function waitForText(page, pattern, timeout = 5000) {
  try {
    await page.waitForFunction(
      (p) => new RegExp(p.source, p.flags).test(QMWeb.pageText()),
      { source: pattern.source, flags: pattern.flags },
      { timeout },
    );
  } catch (e) {
    throw new Error(`no ${pattern} on the page; it reads:\n${await pageText(page)}`);
  }
}

// The page's own controls that can be seen, in the order of the page. (A control out of
// view keeps its place in the page's region, marked qm-out.)
function visibleControls(page) {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('.qm-controls > .qm-control'))
      .filter((e) => !e.classList.contains('qm-out'))
      .map((e) => {
        // In the window's own pixels (the window is scaled to the viewport as a whole).
        const r = { left: e.offsetLeft, top: e.offsetTop, width: e.offsetWidth, height: e.offsetHeight };
        return {
          tag: e.tagName,
          type: e.getAttribute('type') || '',
          text: e.textContent,
          id: Number(e.dataset.controlId),
          top: Math.round(r.top),
          left: Math.round(r.left),
          width: Math.round(r.width),
          height: Math.round(r.height),
        };
      }),
  );
}

// How many pixels of a canvas region (in the window's own pixels) are darker than light
// grey: shows that something was drawn there.
function darkPixels(page, selector, region) {
  return page.evaluate(
    ({ selector, region }) => {
      const canvas = document.querySelector(selector);
      if (!canvas) {
        return -1;
      }
      const scale = canvas.width / canvas.offsetWidth;
      const r = region || { x: 0, y: 0, width: canvas.width / scale, height: canvas.height / scale };
      const data = canvas
        .getContext('2d')
        .getImageData(r.x * scale, r.y * scale, Math.max(1, r.width * scale), Math.max(1, r.height * scale)).data;
      let dark = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] + data[i + 1] + data[i + 2] < 3 * 160) {
          dark++;
        }
      }
      return dark;
    },
    { selector, region },
  );
}

function scrollPosition(page) {
  return page.evaluate(() => Number(document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow')));
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(options.artefacts, name) });
}

// Replies to the message boxes: each box is recorded; confirm boxes are answered from
// `answers` (Yes when it is empty).
function watchDialogs(page, log, answers = []) {
  page.on('dialog', async (dialog) => {
    log.push({ type: dialog.type(), message: dialog.message() });
    if (dialog.type() === 'confirm' && answers.length > 0 && answers.shift() === false) {
      await dialog.dismiss();
    } else {
      await dialog.accept();
    }
  });
}

// ---- The run ----------------------------------------------------------------------------------

const runningAsRoot = typeof process.getuid === 'function' && process.getuid() === 0;
const browser = await chromium.launch({
  executablePath: options.chromium,
  headless: true,
  args: runningAsRoot ? ['--no-sandbox'] : [],
});
const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(e.stack || e.message));
page.on('console', (m) => {
  if (m.type() === 'error' && !/favicon/.test(m.text())) {
    errors.push(m.text());
  }
});
const dialogs = [];
const confirmAnswers = [];
watchDialogs(page, dialogs, confirmAnswers);

let presentsSeenAt = 0;

await check('the page waits for its typeface and pictures, then shows the presents screen', async () => {
  await page.goto(options.url);
  await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
  await waitForText(page, /^Presents$/m, 5000);
  presentsSeenAt = Date.now();
  const fontsReady = await page.evaluate(
    () => document.fonts.check('21px "Quillmoor Sans"') && document.fonts.check('bold 21px "Quillmoor Sans"'),
  );
  assert(fontsReady, 'the typeface is not loaded');
  // The logo is a picture of the book: it is drawn on the page and named in the page text.
  assert((await darkPixels(page, '.qm-canvas', { x: 0, y: 0, width: 510, height: 200 })) > 500, 'no logo drawn');
  assert(
    (await pageText(page)).includes('Picture: the Quillmoor authors mark'),
    'the logo is not named in the page text',
  );
  await shot(page, '01-presents.png');
});

await check('a note says that sound starts after the first click', async () => {
  const note = page.locator('#qm-sound-note');
  assertEqual(await note.textContent(), 'Sound starts after your first click', 'the note');
  assert(await note.isVisible(), 'the note is not shown before the first click');
  // The opening screens ask for no sound here; nothing may play before a click anyway.
  assertEqual((await page.evaluate(() => QMWeb.soundState())).playing, false, 'playing before a click');
});

await check('the opening sequence steps on its timer to the title and book information screens', async () => {
  await waitForText(page, /^Quillmoor Test Walk$/m, OPENING_TIMEOUT);
  await page.getByRole('button', { name: 'INSTRUCTIONS', exact: true }).waitFor({ timeout: OPENING_TIMEOUT });
  const elapsed = Date.now() - presentsSeenAt;
  assert(elapsed > 3000, `the opening screens went by in ${elapsed} ms, not two seconds apart`);
  await waitForText(page, /^A walk through every kind of page/m);
  await shot(page, '02-book-information.png');
});

await check('the icon bar has six buttons with their pictures and enabled states', async () => {
  const icons = await page.evaluate(() =>
    Array.from(document.querySelectorAll('.qm-iconbar button')).map((b) => ({
      name: b.getAttribute('aria-label'),
      enabled: !b.disabled,
    })),
  );
  assertEqual(
    icons,
    [
      { name: 'Help', enabled: true },
      { name: 'Restart', enabled: true },
      { name: 'Information', enabled: true },
      { name: 'Return', enabled: false },
      { name: 'Previous', enabled: true },
      { name: 'Next', enabled: true },
    ],
    'the icon bar on the book information screen',
  );
  for (let i = 1; i <= 6; i++) {
    const dark = await darkPixels(page, `.qm-iconbar button:nth-child(${i}) canvas`);
    assert(dark > 10, `icon ${i} shows no picture`);
  }
});

// (Every evaluation by the test counts as a gesture of the reader's for the browser, so the
// wait for the first click cannot be shown here; what the click starts can.)
await check('Next starts the story and its music', async () => {
  await page.getByRole('button', { name: 'Next', exact: true }).click();
  await waitForHeading(page, 'The Gate');
  const state = await page.evaluate(() => QMWeb.soundState());
  assertEqual(state.requested, 'THEME_OPENING', 'the cue of the first page');
  if (state.running) {
    await page.waitForFunction(() => QMWeb.soundState().playing, null, { timeout: 5000 });
    assert(!(await page.locator('#qm-sound-note').isVisible()), 'the note stays while sound plays');
  }
});

await check('the first page: the heading band, the picture and the text', async () => {
  await waitForHeading(page, 'The Gate');
  const text = await pageText(page);
  assert(text.includes('Picture: Inkwell village at dawn'), `no picture line in:\n${text}`);
  // The two lines the text wraps onto read as one paragraph.
  assert(
    text.split('\n').includes('A grey morning. The gate of the yard stands shut, and fog lies along the wall.'),
    `the story text is not one paragraph in:\n${text}`,
  );
  // At the top of the page the heading is a dark band with light letters.
  const band = await darkPixels(page, '.qm-canvas', { x: 0, y: 2, width: 20, height: 10 });
  assert(band >= 180, `the heading band is not dark (${band} dark pixels of 200)`);
  const icons = await page.evaluate(() =>
    Array.from(document.querySelectorAll('.qm-iconbar button')).map((b) => !b.disabled),
  );
  assertEqual(icons, [true, true, true, false, false, true], 'Rtrn, Prev and Next on the first page');
  await shot(page, '03-the-gate.png');
});

await check('hotword buttons are real buttons labelled with their text', async () => {
  const controls = await visibleControls(page);
  assertEqual(
    controls.map((c) => [c.tag, c.type, c.text, c.id]),
    [
      ['BUTTON', 'button', 'Open the gate', 5000],
      ['BUTTON', 'button', 'Wait by the wall', 5001],
    ],
    'the page controls',
  );
  for (const name of ['Open the gate', 'Wait by the wall']) {
    const button = page.getByRole('button', { name, exact: true });
    assert(await button.isVisible(), `no visible button named "${name}"`);
    const id = controls.find((c) => c.text === name).id;
    const dark = await darkPixels(page, `.qm-controls > [data-control-id="${id}"] canvas`);
    assert(dark > 30, `the face of "${name}" shows no label`);
  }
  // Both sit on one line below the text, inside the page.
  assertEqual(controls[0].top, controls[1].top, 'the two buttons share a line');
  assert(controls[1].left > controls[0].left + controls[0].width, 'the second button follows the first');
});

await check('choosing a hotword moves the story; a picture button is named by its picture', async () => {
  // The buttons are named in the same turn as the click that shows their page: no frame
  // between shows the new page with nameless buttons.
  const seen = await page.evaluate(() => {
    const gate = Array.from(document.querySelectorAll('.qm-controls > .qm-control')).find(
      (e) => e.textContent === 'Open the gate',
    );
    gate.click();
    return {
      heading: QMWeb.pageText().split('\n')[0],
      names: Array.from(document.querySelectorAll('.qm-controls > .qm-control'))
        .filter((e) => !e.classList.contains('qm-out'))
        .map((e) => e.textContent),
    };
  });
  assertEqual(seen.heading, 'The Yard', 'the page the click shows at once');
  assertEqual(seen.names, ['Take the Lantern', 'Picture: the Lantern on its hook'], 'the page controls at once');
  const names = (await visibleControls(page)).map((c) => c.text);
  assertEqual(names, ['Take the Lantern', 'Picture: the Lantern on its hook'], 'the page controls');
  assertEqual((await page.evaluate(() => QMWeb.soundState())).requested, 'DOOR_CREAK', 'the sound asked for');
});

await check('a new cue takes the place of the one playing', async () => {
  const state = await page.evaluate(() => QMWeb.soundState());
  assertEqual(state.requested, 'DOOR_CREAK', 'the cue of the yard');
  if (state.running) {
    // The opening music (still far from its end) was cut off: one sound at a time.
    await page.waitForFunction(() => QMWeb.soundState().playing, null, { timeout: 5000 });
    await page.waitForTimeout(200);
    assertEqual((await page.evaluate(() => QMWeb.soundState())).sounding, 1, 'sounds playing');
  }
});

await check('an answer field: focused, limited to the longest answer, Enter commits', async () => {
  await page.getByRole('button', { name: 'Take the Lantern', exact: true }).click();
  await waitForHeading(page, 'The Riddle Door');
  const field = page.getByRole('textbox', { name: 'Your answer' });
  assert(await field.isVisible(), 'no answer field');
  assertEqual(await field.evaluate((e) => e === document.activeElement), true, 'the field has the focus');
  assertEqual(await field.evaluate((e) => e.maxLength), 7, 'the field limit ("an echo")');
  await page.keyboard.type('Echo and more');
  assertEqual(await field.inputValue(), 'Echo an', 'the field keeps at most its limit');
  // Up and Down belong to the page, not to the field: the caret does not move.
  await field.evaluate((e) => e.setSelectionRange(2, 2));
  await page.keyboard.press('ArrowDown');
  assertEqual(await field.evaluate((e) => e.selectionStart), 2, 'Down reached the field');
  await page.keyboard.press('Control+a');
  await page.keyboard.type('Echo');
  assertEqual(await field.inputValue(), 'Echo', 'the typed answer');
  await shot(page, '04-answer.png');
  await page.keyboard.press('Enter');
  await waitForHeading(page, 'The Door Opens');
});

await check('a long page scrolls with the keys, the wheel and the thumb; its button moves with it', async () => {
  const bar = page.locator('.qm-scrollbar');
  assertEqual(await bar.getAttribute('aria-disabled'), null, 'the scroll bar is enabled');
  assertEqual(await scrollPosition(page), 0, 'a new page starts at the top');
  const hiddenAtTop = (await visibleControls(page)).length === 0;
  assert(hiddenAtTop, 'the button below the window is shown');
  await page.locator('.qm-canvas').click({ position: { x: 400, y: 300 } }); // the window has the keys
  await page.keyboard.press('End');
  await page.waitForFunction(() => document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow') !== '0');
  const bottom = await scrollPosition(page);
  const atBottom = await visibleControls(page);
  assertEqual(
    atBottom.map((c) => c.text),
    ['Walk on'],
    'the button at the bottom of the page',
  );
  assertEqual(await bar.getAttribute('aria-valuemax'), String(bottom), 'End goes to the last position');
  await shot(page, '05-scrolled.png');
  // One notch of the wheel is three lines of 16 pixels: the page and the button move by 48.
  await page.mouse.move(300, 400);
  await page.mouse.wheel(0, -100);
  await page.waitForFunction((b) => Number(document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow')) < b, bottom);
  const up = await scrollPosition(page);
  assertEqual(bottom - up, 48, 'one wheel notch');
  const moved = await visibleControls(page);
  if (moved.length > 0) {
    assertEqual(moved[0].top - atBottom[0].top, 48, 'the button moved with the page');
  }
  // The heading is drawn plainly when the page is not at its top.
  await page.keyboard.press('Home');
  await page.waitForFunction(() => document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow') === '0');
  await page.keyboard.press('PageDown');
  await page.waitForFunction(() => document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow') !== '0');
  const paged = await scrollPosition(page);
  assert(paged > 300, `Page Down moved only ${paged} pixels`);
  // Dragging the thumb to the top of its track goes back to the top.
  const thumb = await page.locator('.qm-sb-thumb').boundingBox();
  await page.mouse.move(thumb.x + thumb.width / 2, thumb.y + 4);
  await page.mouse.down();
  await page.mouse.move(thumb.x + thumb.width / 2, thumb.y - 400, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow') === '0');
  const band = await darkPixels(page, '.qm-canvas', { x: 0, y: 2, width: 20, height: 10 });
  assert(band >= 180, 'the heading band is not dark again at the top');
});

await check('scrolling a page line by line paints it as a whole paint does', async () => {
  await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Objective', exact: true }).click();
  await waitForHeading(page, 'Your Task');
  assertEqual((await visibleControls(page)).length, 0, 'controls on the objective page');
  // The page below its heading band: the band is inverted only by a paint at the top, so
  // after line scrolls back to the top only the strip that was painted there is inverted
  // (the core's rule for the heading; the desktop shows the same).
  // The hash is read once the browser has shown two frames since the last drawing: the
  // canvas's own read-back can lag a copy of the canvas onto itself until a frame is made.
  const canvas = () =>
    page.evaluate(async () => {
      for (let i = 0; i < 2; i++) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
      const c = document.querySelector('.qm-canvas');
      const scale = c.width / c.offsetWidth;
      // Down to the icon bar: what a paint leaves under the bar is never seen.
      const pageBottom = c.height - 25 * scale;
      const below = c.getContext('2d').getImageData(0, 30 * scale, c.width, pageBottom - 30 * scale).data;
      let hash = 0;
      for (let i = 0; i < below.length; i++) {
        hash = (Math.imul(hash, 31) + below[i]) | 0;
      }
      return hash;
    });
  const atTop = await canvas();
  await page.locator('.qm-canvas').click({ position: { x: 400, y: 300 } });
  for (let i = 0; i < 7; i++) {
    await page.keyboard.press('ArrowDown');
  }
  await page.waitForFunction(() => document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow') === '112');
  const scrolled = await canvas();
  assert(scrolled !== atTop, 'the page did not move');
  await page.evaluate(() => QMWeb.repaint());
  assert((await canvas()) === scrolled, 'seven line scrolls do not look like one whole paint at the same place');
  for (let i = 0; i < 7; i++) {
    await page.keyboard.press('ArrowUp');
  }
  await page.waitForFunction(() => document.querySelector('.qm-scrollbar').getAttribute('aria-valuenow') === '0');
  assert((await canvas()) === atTop, 'back at the top the page does not look as it did');
  await page.getByRole('button', { name: 'Return', exact: true }).click();
  await waitForHeading(page, 'The Door Opens');
});

await check('the Information icon opens the inventory with the Lantern', async () => {
  await page.getByRole('button', { name: 'Information', exact: true }).click();
  await waitForText(page, /^You have the following items/m);
  // The button's label comes with its face, which is drawn a moment after the text.
  await page.getByRole('button', { name: 'Lantern', exact: true }).waitFor({ timeout: 5000 }).catch(() => {});
  const controls = await visibleControls(page);
  assertEqual(controls.map((c) => c.text), ['Lantern'], 'the inventory buttons');
  assert((await pageText(page)).includes(': unlit'), 'no state beside the Lantern');
  assertEqual(
    await page.getByRole('button', { name: 'Return', exact: true }).isEnabled(),
    true,
    'Rtrn on a side trip',
  );
  await shot(page, '06-inventory.png');
});

await check("an item's page is a side trip from which Rtrn comes back", async () => {
  await page.getByRole('button', { name: 'Lantern', exact: true }).click();
  await waitForHeading(page, 'The Lantern');
  assert((await pageText(page)).includes('It is unlit.'), 'the item page shows no state');
  await page.getByRole('button', { name: 'Return', exact: true }).click();
  await waitForHeading(page, 'The Door Opens');
});

await check('the menu drops down with its nine commands and works from the keyboard', async () => {
  await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
  const items = page.getByRole('menu').getByRole('menuitem');
  assertEqual(
    await items.allTextContents(),
    [
      'Start at the Beginning',
      'Information',
      'Restart',
      'Objective',
      'Sounds',
      'Hints',
      'About ...',
      'Credits',
      'Exit',
    ],
    'the menu items',
  );
  await shot(page, '07-menu.png');
  await page.keyboard.press('Escape');
  assert(!(await page.getByRole('menu').isVisible()), 'Escape did not close the menu');
  // Alt+M opens it, the underlined letter chooses.
  await page.keyboard.press('Alt+m');
  await page.keyboard.press('a');
  await waitForText(page, /O \d+\.\d+; P 1\.09/);
  await page.getByRole('button', { name: 'Return', exact: true }).click();
  await waitForHeading(page, 'The Door Opens');
});

await check('Start at the Beginning asks first, in a modal box', async () => {
  confirmAnswers.push(false);
  const before = dialogs.length;
  await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Start at the Beginning', exact: true }).click();
  for (let i = 0; i < 50 && dialogs.length === before; i++) {
    await page.waitForTimeout(50);
  }
  assertEqual(dialogs.length, before + 1, 'boxes shown');
  assertEqual(dialogs[before], { type: 'confirm', message: 'Beginning of Book\n\nDo you really want to start again?' }, 'the box');
  assertEqual(await heading(page), 'The Door Opens', 'the page after No');
});

async function setVisibility(page, state) {
  await page.evaluate((state) => {
    Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
}

async function storedRecord(page) {
  const record = await page.evaluate((key) => localStorage.getItem(key), STATE_KEY);
  assert(/^[0-9a-f]{144}$/.test(record || ''), `the stored record is not 72 bytes: ${record}`);
  return Buffer.from(record, 'hex');
}

await check('hiding the page writes the progress at once, and the reader goes on', async () => {
  await setVisibility(page, 'hidden');
  const bytes = await storedRecord(page);
  assertEqual(bytes.readInt16LE(0), 16, 'the saved paragraph');
  assertEqual(bytes.readUInt32LE(28), 84, 'the marker');
  assertEqual([bytes[36], bytes[37]], [0, 1], 'the Lantern: state unlit, held');
  await setVisibility(page, 'visible');
  await page.getByRole('button', { name: 'Information', exact: true }).click();
  await waitForText(page, /^You have the following items/m);
  await page.getByRole('button', { name: 'Return', exact: true }).click();
  await waitForHeading(page, 'The Door Opens');
});

await check('the sound settings screen has a real check box; Ok keeps its state', async () => {
  await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Sounds', exact: true }).click();
  const box = page.getByRole('checkbox', { name: 'Sound' });
  await box.waitFor();
  assertEqual(await box.isChecked(), true, 'the box shows sound on');
  await box.click();
  assertEqual(await box.isChecked(), false, 'a click clears the box');
  await shot(page, '08-sounds.png');
  await page.getByRole('button', { name: 'Ok', exact: true }).click();
  await waitForHeading(page, 'The Door Opens');
});

await check('a reload finds the place, the items and the sound setting kept', async () => {
  await page.reload();
  await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
  await waitForHeading(page, 'The Door Opens', 3000); // at once: no opening screens
  const bytes = await storedRecord(page);
  assertEqual(bytes.readInt16LE(0), 16, 'the saved paragraph');
  assertEqual(bytes[2], 0, 'the sound setting (written as the page was left)');
  assertEqual(bytes.readUInt32LE(28), 84, 'the marker');
  assertEqual([bytes[36], bytes[37]], [0, 1], 'the Lantern: state unlit, held');
  assertEqual([bytes[52], bytes[53]], [0, 0], 'the Heron Quill: not held');
  await page.getByRole('button', { name: 'Information', exact: true }).click();
  await waitForText(page, /^You have the following items/m);
  assertEqual((await visibleControls(page)).map((c) => c.text), ['Lantern'], 'the inventory after the reload');
  await page.getByRole('button', { name: 'Return', exact: true }).click();
  await waitForHeading(page, 'The Door Opens');
});

await check('a second tab finds the book held and stops', async () => {
  const second = await context.newPage();
  const secondDialogs = [];
  watchDialogs(second, secondDialogs);
  await second.goto(options.url);
  await second.waitForFunction(() => /open in another tab/.test(document.getElementById('qm-status').textContent), null, {
    timeout: 10000,
  });
  assertEqual(secondDialogs, [{ type: 'alert', message: 'I cannot the book?' }], 'the boxes of the second tab');
  assertEqual(await second.locator('.qm-window').count(), 0, 'the second tab made a window');
  await shot(second, '09-second-tab.png');
  await second.close();
  // The first tab reads on.
  assertEqual(await heading(page), 'The Door Opens', 'the first tab');
});

await check('Start at the Beginning, answered Yes, forgets the items; Tab commits an answer', async () => {
  confirmAnswers.push(true);
  await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Start at the Beginning', exact: true }).click();
  await waitForHeading(page, 'The Gate');
  await page.getByRole('button', { name: 'Information', exact: true }).click();
  await waitForText(page, /^You have the following items$/m);
  assertEqual((await visibleControls(page)).length, 0, 'items after starting again');
  await page.getByRole('button', { name: 'Return', exact: true }).click();
  await waitForHeading(page, 'The Gate');
  await page.getByRole('button', { name: 'Open the gate', exact: true }).click();
  await waitForHeading(page, 'The Yard');
  await page.getByRole('button', { name: 'Picture: the Lantern on its hook', exact: true }).click();
  await waitForHeading(page, 'The Riddle Door');
  await page.keyboard.type('a wrong answer');
  await page.keyboard.press('Tab');
  await waitForHeading(page, 'The Door Stays Shut');
});

await check('Exit closes the book, keeps the place and offers to open it again', async () => {
  await page.getByRole('menuitem', { name: 'Menu', exact: true }).click();
  await page.getByRole('menuitem', { name: 'Exit', exact: true }).click();
  const again = page.getByRole('button', { name: 'Open the book again' });
  await again.waitFor({ timeout: 5000 });
  assertEqual(await page.locator('.qm-window').count(), 0, 'the window is gone');
  const bytes = await storedRecord(page);
  assertEqual(bytes.readInt16LE(0), 17, 'the saved paragraph');
  assertEqual([bytes[36], bytes[37]], [0, 0], 'the Lantern: not held');
  await again.click();
  await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
  await waitForHeading(page, 'The Door Stays Shut', 3000);
});

await check('a change of the pixel ratio draws the page again at the new sharpness', async () => {
  // As with the browser's zoom, the window's size in CSS pixels changes with the ratio.
  const session = await context.newCDPSession(page);
  await session.send('Emulation.setDeviceMetricsOverride', {
    width: 1000,
    height: 768,
    deviceScaleFactor: 2,
    mobile: false,
  });
  await page.waitForFunction(() => {
    const c = document.querySelector('.qm-canvas');
    return Math.abs(c.width - 2 * c.getBoundingClientRect().width) < 1;
  });
  await page.waitForTimeout(100);
  const ratio = await page.evaluate(() => {
    const c = document.querySelector('.qm-canvas');
    return c.width / c.offsetWidth;
  });
  assert(ratio >= 2, `the canvas has ${ratio} device pixels to a pixel of the window`);
  const band = await darkPixels(page, '.qm-canvas', { x: 0, y: 2, width: 20, height: 10 });
  assert(band >= ratio * ratio * 180, `the heading band is not drawn again (${band} dark pixels)`);
  const face = await page.evaluate(() => {
    const c = document.querySelector('.qm-controls canvas');
    return c ? Math.round((c.width / c.getBoundingClientRect().width) * 10) / 10 : 0;
  });
  assertEqual(face, 2, 'the scale of a button face');
  const label = await darkPixels(page, '.qm-controls canvas');
  assert(label > 4 * 30, 'the button face is not drawn again');
  await shot(page, '10-pixel-ratio-2.png');
  await session.send('Emulation.clearDeviceMetricsOverride');
});

await check('the test book ran without a script error', async () => {
  assertEqual(errors, [], 'errors');
});

await context.close();

if (options.bookUrl) {
  const bookContext = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const book = await bookContext.newPage();
  const bookErrors = [];
  book.on('pageerror', (e) => bookErrors.push(e.message));
  const bookDialogs = [];
  watchDialogs(book, bookDialogs);
  await check('the reader with the Quillmoor book: the opening sequence and the first page', async () => {
    await book.goto(options.bookUrl);
    await book.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
    await book.getByRole('button', { name: 'INSTRUCTIONS', exact: true }).waitFor({ timeout: OPENING_TIMEOUT });
    await book.getByRole('button', { name: 'Next', exact: true }).click();
    await book.waitForFunction(() => QMWeb.pageText().split('\n').length > 2);
    const controls = await visibleControls(book);
    assert(controls.length > 0, 'the first page has no choices');
    for (const c of controls) {
      assert(c.tag === 'BUTTON' || c.tag === 'INPUT', `a control is a ${c.tag}`);
      if (c.tag === 'BUTTON') {
        assert(c.text.trim().length > 0, 'a hotword button has no label');
      }
    }
    await shot(book, '11-quillmoor-first-page.png');
    assertEqual(bookDialogs, [], 'message boxes');
    assertEqual(bookErrors, [], 'script errors');
  });

  // The desktop program and the web reader draw in the same embedded typeface: laid out in
  // the same client area, every page must come out the same, piece for piece.
  if (options.render) {
    const pages = [
      { web: [2, 0], render: '2' },
      { web: [12, 0], render: '12' },
      { web: [13, 0], render: '13' },
      { web: [27, 0], render: '27' },
      { web: [0, 1], render: 'bookinfo' },
      { web: [-504, 0], render: 'sounds' },
      { web: [-501, 0], render: 'inventory' },
      { web: [-513, 0], render: 'help' },
    ];
    for (const p of pages) {
      await check(`the layout dump of page ${p.render} is the desktop program's`, async () => {
        const shown = await book.evaluate((args) => QMWeb.showPage(args[0], args[1]), p.web);
        assert(shown, 'the page is not shown');
        const dump = await book.evaluate(() => QMWeb.layoutDump());
        const client = /client=(\d+x\d+)/.exec(dump);
        assert(client, `no client size in the dump: ${dump.slice(0, 80)}`);
        let desktop = execFileSync(options.render, [p.render, '-', '--dump', '--client', client[1]], {
          encoding: 'utf8',
        });
        if (p.web[0] <= 0) {
          // A built-in screen leaves the current paragraph as the pages before it left it.
          desktop = desktop.replace(/paragraph=\d+/, /paragraph=\d+/.exec(dump)[0]);
        }
        fs.writeFileSync(path.join(options.artefacts, `layout-${p.render}-web.txt`), dump);
        fs.writeFileSync(path.join(options.artefacts, `layout-${p.render}-sdl.txt`), desktop);
        assert(dump.split('\n').length > 7, 'the dump has no page');
        assertEqual(dump, desktop, 'the dumps');
        if (p.render === '27') {
          await book.waitForTimeout(200);
          await book.locator('.qm-client').screenshot({ path: path.join(options.artefacts, 'page-27-web.png') });
        }
      });
    }
  }
  await bookContext.close();
}

await browser.close();
finish();
