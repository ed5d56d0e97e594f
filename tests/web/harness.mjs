// The browser tests' small harness: cases run in order (or side by side, each printing its
// lines at once); a failed case does not stop the others. The last line a test prints is
// "N passed, M failed" (see finish).

let passed = 0;
let failed = 0;

export async function check(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok   ${name}`);
  } catch (e) {
    failed++;
    const lines = String(e && e.message ? e.message : e).split('\n').slice(0, 12);
    console.log([`FAIL ${name}`, ...lines.map((l) => `       ${l}`)].join('\n'));
  }
}

export function assert(condition, message) {
  if (!condition) {
    throw new Error(message);
  }
}

export function assertEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) {
    throw new Error(`${what}: expected ${e}, got ${a}`);
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until an asynchronous test in the page holds (Playwright's waitForFunction takes a
// promise for a true value at once).
export async function until(page, fn, arg, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) {
      return;
    }
    if (Date.now() > end) {
      throw new Error(`${what}: not within ${timeout} ms`);
    }
    await sleep(200);
  }
}

// Prints the last line and ends the process: status 0 only when nothing failed.
export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
