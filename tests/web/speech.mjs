// "Read to me" in the web reader: headless Chromium with a stand-in for the browser's
// speech synthesis, installed before the page loads, that records every utterance and
// every cancel. The reader starts on the test book's first story page.
//
// usage: node speech.mjs --url URL [--artefacts DIR] [--chromium PATH]
// Prints one line per case and a last line "N passed, M failed"; exits 1 on any failure.

import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { check, assert, assertEqual, until, finish } from './harness.mjs';

const options = { url: '', artefacts: 'test-artefacts', chromium: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = { '--url': 'url', '--artefacts': 'artefacts', '--chromium': 'chromium' }[process.argv[i]];
  if (!key || i + 1 >= process.argv.length) {
    console.error('usage: node speech.mjs --url URL [--artefacts DIR] [--chromium PATH]');
    process.exit(2);
  }
  options[key] = process.argv[i + 1];
}
fs.mkdirSync(options.artefacts, { recursive: true });

const STATE_KEY = 'Tavrel3Quillmoor.dat';

// A saved-state record at paragraph p, sound on, as hex.
function record(p) {
  const b = Buffer.alloc(72);
  b.writeInt16LE(p, 0);
  b[2] = 1;
  b.writeUInt32LE(84, 28);
  return b.toString('hex');
}

// The stand-in: utterances end only when the test says so (window.__finishSpeech), so
// that the ducking can be seen while one is heard.
function installVoice({ key, state, withVoice }) {
  if (!localStorage.getItem(key)) {
    localStorage.setItem(key, state);
  }
  window.__spoken = [];
  window.__warnings = [];
  const warn = console.warn.bind(console);
  console.warn = (...args) => {
    window.__warnings.push(args.join(' '));
    warn(...args);
  };
  if (!withVoice) {
    delete window.speechSynthesis;
    delete window.SpeechSynthesisUtterance;
    Object.defineProperty(window, 'speechSynthesis', { value: undefined, configurable: true });
    Object.defineProperty(window, 'SpeechSynthesisUtterance', { value: undefined, configurable: true });
    return;
  }
  const waiting = [];
  class Utterance extends EventTarget {
    constructor(text) {
      super();
      this.text = text;
      this.lang = '';
    }
  }
  const synthesis = {
    speak(u) {
      window.__spoken.push(u.text);
      waiting.push(u);
    },
    cancel() {
      window.__spoken.push('<cancel>');
      const dropped = waiting.splice(0);
      for (const u of dropped) {
        const e = new Event('error');
        e.error = 'interrupted';
        u.dispatchEvent(e);
      }
    },
    getVoices: () => [],
    pause() {},
    resume() {},
    addEventListener() {},
    removeEventListener() {},
  };
  window.__finishSpeech = () => {
    for (const u of waiting.splice(0)) {
      u.dispatchEvent(new Event('end'));
    }
  };
  Object.defineProperty(window, 'speechSynthesis', { value: synthesis, configurable: true });
  Object.defineProperty(window, 'SpeechSynthesisUtterance', { value: Utterance, configurable: true });
}

const runningAsRoot = typeof process.getuid === 'function' && process.getuid() === 0;
const browser = await chromium.launch({
  executablePath: options.chromium,
  headless: true,
  args: runningAsRoot ? ['--no-sandbox'] : [],
});

async function open(withVoice) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(installVoice, { key: STATE_KEY, state: record(14), withVoice });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.stack || e.message));
  page.on('console', (m) => {
    if (m.type() === 'error' && !/favicon/.test(m.text())) {
      errors.push(m.text());
    }
  });
  await page.goto(options.url);
  await page.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
  await until(page, () => QMWeb.pageText().startsWith('By the Wall'), null, 'the story page');
  return { context, page, errors };
}

const spoken = (page) => page.evaluate(() => window.__spoken.slice());

async function tickReadToMe(page) {
  await page.keyboard.press('Alt+m');
  await page.keyboard.press('s');
  const box = page.getByRole('checkbox', { name: 'Read to me' });
  await box.waitFor({ timeout: 5000 });
  assert(!(await box.isChecked()), 'Read to me is ticked though it is off');
  await box.click();
  assert(await box.isChecked(), 'a click did not tick Read to me');
  await page.getByRole('button', { name: 'Ok', exact: true }).click();
  await until(page, () => QMWeb.pageText().startsWith('By the Wall'), null, 'back on the story page');
}

const reader = await open(true);
const page = reader.page;

await check('with Read to me off nothing is said', async () => {
  await page.waitForTimeout(300);
  assertEqual(await spoken(page), [], 'the utterances');
});

// The page text as the reader lays it out (its lines joined), without its pictures' names:
// the text that is read.
async function laidOutText(page) {
  const lines = (await page.evaluate(() => QMWeb.pageText())).split('\n');
  return lines
    .slice(1)
    .join(' ')
    .replace(/ ?Picture: [^.]*\. ?/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

await check('ticked, the page is read from its heading: its text, then its choice', async () => {
  await tickReadToMe(page);
  await until(page, () => window.__spoken.includes('Choice: Open the gate'), null, 'the choice');
  const said = await spoken(page);
  const start = said.lastIndexOf('By the Wall');
  assert(start > 0 && said[start - 1] === '<cancel>', `the page did not interrupt: ${JSON.stringify(said)}`);
  const text = await laidOutText(page);
  assertEqual(text, 'You wait. Nothing comes out of the fog.', 'the page text');
  assertEqual(said.slice(start), ['By the Wall', text, 'Choice: Open the gate'], 'what was read');
  await page.screenshot({ path: path.join(options.artefacts, 'speech-read.png') });
});

await check('the sound is about 12 dB down while the page is heard, and comes back after', async () => {
  assertEqual((await page.evaluate(() => QMWeb.soundState())).ducked, true, 'ducked while speaking');
  await page.evaluate(() => window.__finishSpeech());
  await until(page, () => !QMWeb.soundState().ducked, null, 'the sound back at full volume');
});

await check('a choice stops what is read and the next page is read, a picture choice by its description', async () => {
  await page.evaluate(() => {
    window.__spoken.length = 0;
  });
  await page.getByRole('button', { name: 'Open the gate', exact: true }).click();
  await until(page, () => window.__spoken.includes('Choice: the Lantern on its hook'), null, 'the next page read');
  const said = await spoken(page);
  assertEqual(said[0], '<cancel>', 'the first thing after the choice');
  assertEqual(
    said.slice(1),
    ['<cancel>', 'The Yard', await laidOutText(page), 'Choice: Take the Lantern', 'Choice: the Lantern on its hook'],
    'the next page',
  );
});

await check('a page with a picture is read with its description after the text', async () => {
  await page.evaluate(() => {
    window.__spoken.length = 0;
  });
  await page.getByRole('button', { name: 'Restart', exact: true }).click();
  await page.getByRole('button', { name: 'Back to the beginning', exact: true }).click();
  await until(page, () => window.__spoken.includes('Choice: Wait by the wall'), null, 'the first page read');
  const said = await spoken(page);
  const start = said.lastIndexOf('The Gate');
  assertEqual(
    said.slice(start),
    [
      'The Gate',
      await laidOutText(page),
      'Inkwell village at dawn, fog on the rooftops',
      'Choice: Open the gate',
      'Choice: Wait by the wall',
    ],
    'what was read',
  );
});

await check('no page error', async () => {
  assertEqual(reader.errors, [], 'page errors');
});
await reader.context.close();

// Ctrl+R, as in the desktop program: "Read to me" turns on and off, and the browser's
// reload is held back.
const keyed = await open(true);
await check('Ctrl+R turns Read to me on and off instead of reloading, and local storage keeps it', async () => {
  const p = keyed.page;
  await p.evaluate(() => {
    window.__notReloaded = true;
    window.__heldBack = [];
    window.addEventListener('keydown', (e) => {
      if (e.key.toLowerCase() === 'r') {
        window.__heldBack.push(e.defaultPrevented);
      }
    });
  });
  const settings = () => p.evaluate(() => localStorage.getItem('Tavrel3Quillmoor.settings'));
  assertEqual(await settings(), null, 'the settings before any change');
  await p.keyboard.press('Control+r');
  await until(p, () => window.__spoken.includes('Choice: Open the gate'), null, 'the page read');
  const text = await laidOutText(p);
  assertEqual(await spoken(p), ['<cancel>', 'By the Wall', text, 'Choice: Open the gate'], 'what was read');
  assert(/^readtome=1$/m.test((await settings()) || ''), `the settings kept: ${JSON.stringify(await settings())}`);
  await p.keyboard.press('Alt+m');
  await p.keyboard.press('s');
  const box = p.getByRole('checkbox', { name: 'Read to me' });
  await box.waitFor({ timeout: 5000 });
  assert(await box.isChecked(), 'the sounds screen does not show Read to me on');
  await p.screenshot({ path: path.join(options.artefacts, 'speech-ctrl-r-sounds.png') });
  await p.evaluate(() => {
    window.__spoken.length = 0;
  });
  await p.keyboard.press('Control+r');
  await until(p, () => window.__spoken.includes('<cancel>'), null, 'the reading stopped');
  assert(!(await box.isChecked()), 'the box still shows Read to me on after Ctrl+R');
  assert(!/readtome/.test((await settings()) || ''), `the settings still say on: ${JSON.stringify(await settings())}`);
  await p.getByRole('button', { name: 'Ok', exact: true }).click();
  await until(p, () => QMWeb.pageText().startsWith('By the Wall'), null, 'back on the story page');
  await p.waitForTimeout(300);
  assertEqual(await spoken(p), ['<cancel>'], 'what was said once it was off');
  assertEqual(await p.evaluate(() => window.__heldBack), [true, true], 'the keys held back from the browser');
  assertEqual(await p.evaluate(() => window.__notReloaded), true, 'the page not reloaded');
});

await check('Cmd+R turns it on too, and a reload reads the page at once', async () => {
  const p = keyed.page;
  await p.keyboard.press('Meta+r');
  await until(p, () => window.__spoken.includes('Choice: Open the gate'), null, 'the page read after Cmd+R');
  await p.reload();
  await p.waitForSelector('.qm-window', { state: 'visible', timeout: 15000 });
  await until(p, () => window.__spoken.includes('Choice: Open the gate'), null, 'the page read after the reload');
  assertEqual((await spoken(p)).filter((t) => t !== '<cancel>')[0], 'By the Wall', 'the first thing read');
});

await check('in an answer field Ctrl+R turns it off and types nothing', async () => {
  const p = keyed.page;
  await p.evaluate(() => {
    window.__notReloaded = true;
    QMWeb.showPage(15);
  });
  const field = p.getByRole('textbox', { name: 'Your answer' });
  await field.waitFor({ timeout: 5000 });
  await field.focus();
  await field.type('ec');
  await p.evaluate(() => {
    window.__spoken.length = 0;
  });
  await p.keyboard.press('Control+r');
  await until(p, () => window.__spoken.includes('<cancel>'), null, 'the reading stopped');
  assertEqual(await field.inputValue(), 'ec', 'the field');
  const settings = await p.evaluate(() => localStorage.getItem('Tavrel3Quillmoor.settings'));
  assert(!/readtome/.test(settings || ''), `the settings still say on: ${JSON.stringify(settings)}`);
  assertEqual(await p.evaluate(() => window.__notReloaded), true, 'the page not reloaded');
  assertEqual(keyed.errors, [], 'page errors');
});
await keyed.context.close();

const silent = await open(false);
await check('a browser without speech synthesis says so once and reads on', async () => {
  const p = silent.page;
  await tickReadToMe(p);
  await p.getByRole('button', { name: 'Open the gate', exact: true }).click();
  await until(p, () => QMWeb.pageText().startsWith('The Yard'), null, 'the next page');
  const warnings = await p.evaluate(() => window.__warnings.filter((w) => w.includes('Read to me')));
  assertEqual(warnings.length, 1, 'warnings about speech');
  await p.keyboard.press('Alt+m');
  await p.keyboard.press('s');
  await until(p, () => QMWeb.pageText().includes('No speech service was found'), null, 'the note');
  assertEqual(silent.errors, [], 'page errors');
});
await silent.context.close();

await browser.close();
finish();
