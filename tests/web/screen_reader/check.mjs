// The play page as Orca presents it, in a chromium that screen_reader_test.sh started with
// Orca running: read over the browser's debugging port, played with real X key events,
// and heard through Orca's debug log (what it sends to speech) and the page's audio.
//
//   node check.mjs DEBUGGING_PORT SERVER_PORT ORCA_LOG
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { loudBetween, tapAudio } from './page_audio_tap.mjs';

const [debuggingPort, serverPort, orcaLog] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); return ok; };
const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

// Orca's log from a byte on: what it spoke, what it spoke from a live region, and for each
// key press, what it had the focus on and whether it kept the key for itself.
const logFrom = from => readFileSync(orcaLog).subarray(from).toString();
const logMark = () => readFileSync(orcaLog).length;
const spoken = text => [...text.matchAll(/SPEECH OUTPUT: '(.*)'(?: ?\{.*\})?$/gm)].map(m => m[1]);
const spokenLive = text => [...text.matchAll(
  /vvvvv PRESENT LIVE REGION MESSAGE vvvvv([\s\S]*?)\^\^\^\^\^ PRESENT LIVE REGION MESSAGE/g)]
  .flatMap(m => spoken(m[1]));
const keyPresses = text => [...text.matchAll(
  /vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT: '(\w+)' \(\d+\) vvvvv([\s\S]*?)\^\^\^\^\^ PROCESS/g)]
  .map(m => ({ key: m[1], location: (m[2].match(/LOCATION: (.*)/) || [])[1],
               consumed: (m[2].match(/CONSUME: +(\w+)/) || [])[1] }));

async function until(test, ms, what) {
  for (const end = Date.now() + ms; Date.now() < end; await pause(50)) {
    if (await test()) return true;
  }
  return check(false, what);
}

const prompt = page => page.evaluate(() => document.getElementById('prompt').textContent);
const now = page => page.evaluate(() => performance.now());
// Real key events to the focused X window, as a keyboard sends them.
const key = (...keys) => execFileSync('xdotool', ['key', '--delay', '40', ...keys]);

const browser = await chromium.connectOverCDP(`http://127.0.0.1:${debuggingPort}`);
try {
  const page = browser.contexts()[0].pages()[0];
  await page.addInitScript(tapAudio);
  let mark = logMark();
  // The address typed in the address bar, as a player opens the page.
  key('ctrl+l');
  execFileSync('xdotool', ['type', '--delay', '20', `http://127.0.0.1:${serverPort}/chimebox/play/`]);
  key('Return');
  await page.waitForURL(/\/chimebox\/play\/$/, { timeout: 10000 });
  await until(async () => await prompt(page) === 'Press any key to start Chimebox', 60000,
              'the page never offered to start');

  // On load Orca says the page's title, finds the focus on the game element (chromium
  // gives role="application" to the accessibility bus as an embedded component) and, this
  // being an application with something in it, goes to focus mode, so that keys are the
  // game's; then it speaks the prompt from the live region.
  await until(() => spokenLive(logFrom(mark)).includes('Press any key to start Chimebox'), 15000,
              'Orca did not speak "Press any key to start Chimebox" from the live region');
  const said = spoken(logFrom(mark));
  const loaded = said.indexOf('Finished loading Chimebox.');
  check(loaded >= 0 && said.indexOf('Focus mode', loaded) > loaded,
        'Orca did not announce the page, then focus mode');
  check(/locusOfFocus: \[embedded \| Chimebox game\]/.test(logFrom(mark)),
        "Orca's focus is not on the game element");
  console.log(`Orca on load: ${JSON.stringify(said.slice(loaded))}`);

  // Orca's modifier is not a start key.
  key('Insert');
  await pause(500);
  check(await prompt(page) === 'Press any key to start Chimebox', 'Insert started the game');

  // The keys' events at the page, kept to read once their dispatch is over.
  await page.evaluate(() => {
    window.keyEvents = [];
    document.addEventListener('keydown', e => window.keyEvents.push(e), true);
  });

  // A real key starts the game: the page says so, Orca speaks it, the introduction plays.
  mark = logMark();
  const t = await now(page);
  key('Return');
  const running = 'Chimebox is running. Press Escape in the menu to leave.';
  await until(async () => await prompt(page) === running, 5000, 'Enter did not start the game');
  await until(() => spokenLive(logFrom(mark)).includes(running), 5000,
              `Orca did not speak "${running}" from the live region`);
  if (!await until(() => loudBetween(page, t, Infinity), 8000,
                   "the introduction not heard in the page's audio")) {
    const contexts = await page.evaluate(() => window.chimeboxHeard.contexts.map(c =>
      ({ state: c.state, sampleRate: c.sampleRate, currentTime: c.currentTime })));
    console.error(`The page's audio contexts: ${JSON.stringify(contexts)}`);
  }

  // Control skips the introduction, Down walks the menu, Enter starts a level, Right moves
  // in it: each reaches the game element, which keeps it from the browser, and Orca lets
  // each through. (The page's music plays throughout, so what is heard proves nothing here.)
  mark = logMark();
  await page.evaluate(() => { window.keyEvents = []; });
  for (const [k, ms] of [['Control_L', 600], ['Down', 600], ['Return', 1500], ['Right', 300]]) {
    key(k);
    await pause(ms);
  }

  const events = await page.evaluate(() => window.keyEvents.map(e =>
    ({ key: e.key, target: e.target.id, prevented: e.defaultPrevented })));
  for (const k of ['Control', 'ArrowDown', 'Enter', 'ArrowRight']) {
    const seen = events.filter(e => e.key === k);
    check(seen.length === 1 && seen[0].target === 'game' && seen[0].prevented,
          `${k} did not reach the game element, kept from the browser: ${JSON.stringify(seen)}`);
  }
  const presses = keyPresses(logFrom(mark));
  for (const k of ['Control_L', 'Down', 'Return', 'Right']) {
    const seen = presses.filter(p => p.key === k);
    check(seen.length === 1 && seen[0].consumed === 'False' && /Chimebox game/.test(seen[0].location),
          `Orca kept ${k} or had another focus: ${JSON.stringify(seen)}`);
  }
  console.log(`Orca's keys: ${JSON.stringify(presses)}`);
  console.log(`Orca spoke meanwhile: ${JSON.stringify(spoken(logFrom(mark)))}`);
} finally {
  await browser.close();
}
for (const f of failures) console.error(`FAIL: ${f}`);
if (failures.length > 0) process.exit(1);
console.log('PASS');
