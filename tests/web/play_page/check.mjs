// The browser build in a real headless Chromium, from the score server: the page and its
// form pass axe-core, the start key starts the introduction (heard: every node connected to
// the page's audio output is tapped), a level is won with keys and its score heard, the
// score is sent with the form's details and stored, the game's keys end defaultPrevented,
// and best.dat and config.dat outlive a reload.
//
//   node check.mjs PORT SCORES_DB SCREENSHOT.png
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { loudBetween, tapAudio } from './page_audio_tap.mjs';

const require = createRequire(import.meta.url);
const [port, scoresDb, screenshot] = process.argv.slice(2);
const base = `http://127.0.0.1:${port}/chimebox`;
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

const profile = mkdtempSync(join(tmpdir(), 'chimebox-chromium-'));
const launch = () => chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
});

async function axe(page, what) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const result = await page.evaluate(() => window.axe.run(document));
  for (const v of result.violations) {
    failures.push(`axe (${what}): ${v.id} (${v.impact}): ${v.help} at ${v.nodes.map(n => n.target).join(' ')}`);
  }
  console.log(`axe-core ${result.testEngine.version} on ${what}: ${result.passes.length} rules passed, ` +
              `${result.violations.length} violated`);
}

async function openPage(page) {
  const response = await page.goto(`${base}/play/`);
  check(response.status() === 200, `page status ${response.status()}`);
  await page.waitForFunction(() => document.getElementById('prompt').textContent ===
                             'Press any key to start Chimebox', null, { timeout: 60000 });
}

const now = page => page.evaluate(() => performance.now());
async function heard(page, from, to, what) {
  const loud = await loudBetween(page, from, to);
  check(loud, `${what} not heard`);
  console.log(`${what}: ${loud ? 'heard' : 'NOT heard'}`);
}
const press = async (page, keys, ms = 300) => {
  for (const key of keys) { await page.keyboard.press(key); await pause(ms); }
};
const readPlayerFile = (page, path) => page.evaluate(p => {
  try { return Array.from(Module.FS.readFile(p)); } catch (e) { return null; }
}, path);
const bestPath = '/home/web_user/.local/share/chimebox/best.dat';

// What the server sends a browser: the types and gzip a browser needs.
for (const [file, type] of [['chimebox.wasm', 'application/wasm'], ['chimebox.js', 'text/javascript'],
                            ['', 'text/html']]) {
  const reply = await fetch(`${base}/play/${file}`, { headers: { 'Accept-Encoding': 'gzip' } });
  check(reply.status === 200 && reply.headers.get('content-type').startsWith(type),
        `${file || 'index'}: ${reply.status} ${reply.headers.get('content-type')}`);
  check(reply.headers.get('content-encoding') === 'gzip', `${file || 'index'} not gzipped`);
}

let browser = await launch();
const log = [];
try {
  let page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  page.on('console', message => log.push(message.text()));
  page.on('requestfinished', request => log.push(`request ${request.url()}`));
  await page.addInitScript(tapAudio);
  await openPage(page);
  check(await page.title() === 'Chimebox', `title ${await page.title()}`);
  check(await page.evaluate(() => document.documentElement.lang) === 'en', 'no lang');
  check(await page.evaluate(() => document.activeElement.id === 'game' &&
                            document.activeElement.getAttribute('role') === 'application'),
        'the game element does not have the focus');
  await axe(page, 'the page');

  // The form writes config.dat.
  await page.fill('#first-name', 'Ada');
  await page.fill('#last-name', 'Tester');
  await page.fill('#address', '1 Test Street');
  await page.fill('#country', 'England');
  await page.click('#config button[type=submit]');
  await page.waitForFunction(() => document.getElementById('config-status').textContent ===
                             'Your details are saved.', null, { timeout: 10000 });
  await axe(page, 'the form, saved');

  // The keys' events, kept to read once their dispatch is over.
  await page.focus('#game');
  await page.evaluate(() => {
    window.keyEvents = [];
    document.addEventListener('keydown', e => window.keyEvents.push(e), true);
  });

  let t = await now(page);
  await page.keyboard.press('Enter');
  await pause(2500);
  await heard(page, t, t + 2500, 'the introduction');

  // The introduction skipped; the browser's own keys kept from the browser.
  await press(page, ['Control'], 500);
  await press(page, ['F1', 'F5', 'F6', 'F7', 'F8', 'F12', 'F12'], 400);
  const prevented = await page.evaluate(() => window.keyEvents.filter(e => e.key.startsWith('F'))
    .map(e => [e.key, e.defaultPrevented]));
  for (const key of ['F1', 'F5', 'F7', 'F12']) {
    const found = prevented.filter(p => p[0] === key);
    check(found.length > 0 && found.every(p => p[1]), `${key}: defaultPrevented ${JSON.stringify(found)}`);
  }

  // Tab leaves the game for the rest of the page.
  await page.keyboard.press('Tab');
  check(await page.evaluate(() => document.activeElement.id !== 'game' &&
                            !window.keyEvents.filter(e => e.key === 'Tab').some(e => e.defaultPrevented)),
        'Tab does not leave the game');
  await page.focus('#game');

  // A level, won as the desktop test wins it: the clock stopped with Control held puts
  // the board back, and a turn and its inverse solve it. The turns are timed, so the data
  // is all fetched first: a level's first start reads its sounds, which would hold the
  // keys back and let them in at once.
  await page.evaluate(() => Module.chimebox.whenAllFetched());
  await press(page, ['ArrowDown', 'Enter'], 300);
  await pause(1500);
  await press(page, [' '], 1200);
  await page.keyboard.down('Control');
  await pause(100);
  await press(page, [' '], 1200);
  await press(page, ['ArrowRight'], 700);
  t = await now(page);
  await press(page, ['ArrowLeft'], 200);
  await page.keyboard.up('Control');
  await pause(6500);
  await heard(page, t + 1200, t + 6500, 'the final score');
  const best = await readPlayerFile(page, bestPath);
  check(best && best.some(b => b !== 0), `best.dat after the win: ${best && best.length} bytes`);

  // The score sent with the form's details; its place comes six seconds later.
  // The best scores: the opening skipped, an entry walked, and back.
  await press(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter'], 300);
  await pause(600);
  await press(page, ['ArrowDown'], 2000);
  await press(page, ['ArrowDown'], 1500);
  await press(page, ['Escape'], 300);
  await press(page, ['ArrowDown', 'Enter'], 500);
  t = await now(page);
  await press(page, ['y'], 10500);
  const stored = execFileSync('sqlite3', [scoresDb,
    "SELECT first_name || ' ' || last_name || ' ' || country || ' ' || score FROM scores;"]).toString().trim();
  check(/^Ada Tester England 1\d{4}$/.test(stored), `the server holds [${stored}]`);
  await heard(page, t + 8000, t + 10500, 'the place');

  // Escape's farewell ends the game, and the page says so.
  await press(page, ['Escape'], 0);
  await page.waitForFunction(() => document.getElementById('prompt').textContent.startsWith('Chimebox has ended'),
                             null, { timeout: 10000 }).catch(() => failures.push('the end is not told'));
  await page.screenshot({ path: screenshot, fullPage: true });
  check(errors.length === 0, `page errors: ${errors.join('; ')}`);

  // The browser closed and started again on the same profile: the files are still there.
  await browser.close();
  browser = await launch();
  page = await browser.newPage();
  await page.addInitScript(tapAudio);
  await openPage(page);
  const bestAgain = await readPlayerFile(page, bestPath);
  check(JSON.stringify(bestAgain) === JSON.stringify(best), 'best.dat not kept across a restart');
  check(await page.inputValue('#first-name') === 'Ada' && await page.inputValue('#country') === 'England',
        'config.dat not kept across a restart');
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
for (const f of failures) console.error(`FAIL: ${f}`);
if (failures.length > 0) {
  console.error(`The page's console and requests:\n  ${log.filter(l => !l.includes('/data/')).join('\n  ')}`);
  process.exit(1);
}
console.log('PASS');
