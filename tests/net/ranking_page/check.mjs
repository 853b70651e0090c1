// The ranking page in a real headless Chromium: submits scores (one named as a script),
// then checks that the page runs no script of a player's, that axe-core finds no
// accessibility violation, and that the JSON says what the table says.
//
//   node check.mjs PORT SCREENSHOT.png
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const require = createRequire(import.meta.url);
const [port, screenshot] = process.argv.slice(2);
const base = `http://127.0.0.1:${port}/chimebox`;
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

async function submit(first, last, country, score) {
  const query = new URLSearchParams({ first_name: first, last_name: last, addr: 'SECRET-ADDRESS',
                                      country, score: String(score) });
  const reply = await fetch(`${base}/top1.php?${query}`);
  if (reply.status !== 200) throw new Error(`submission refused: ${reply.status}`);
}

const evil = '<script>window.pwned = 1</script><img src=x onerror="window.pwned = 2">';
for (let i = 0; i < 10; i++) await submit(`Player${i}`, 'Tester', 'UK', 100 + i);
await submit(evil, '\u00c9lan', 'Fran & <Co>', 9000);
await submit('Zoë', '', 'Deutschland', 109);  // ties with Player9

const profile = mkdtempSync(join(tmpdir(), 'chimebox-chromium-'));
// Debian's own chromium, on a fresh profile: nothing is downloaded.
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  const response = await page.goto(`${base}/`);
  check(response.status() === 200, `page status ${response.status()}`);

  // A name that is markup stays text: no element of it, no script of it run.
  const rows = await page.$$eval('table tbody tr', trs => trs.map(tr =>
    Array.from(tr.children, cell => cell.textContent)));
  check(await page.evaluate(() => window.pwned === undefined), 'a script in a name ran');
  check(await page.evaluate(() => document.scripts.length === 0 && !document.querySelector('img')),
        'a name became an element');
  check(rows.length > 0 && rows[0][1] === `${evil} \u00c9.`, `first row ${JSON.stringify(rows[0])}`);
  check(!(await page.content()).includes('SECRET'), 'the address is shown');

  // The JSON gives the same ten lines.
  const json = await (await fetch(`${base}/top10.json`)).json();
  const fromJson = json.scores.map(s => [String(s.place),
    s.last_initial ? `${s.first_name} ${s.last_initial}.` : s.first_name, s.country, String(s.score)]);
  check(JSON.stringify(fromJson) === JSON.stringify(rows),
        `JSON ${JSON.stringify(fromJson)} differs from the table ${JSON.stringify(rows)}`);
  check(rows.length === 10, `${rows.length} rows`);

  // Every axe-core rule that is not experimental.
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const result = await page.evaluate(() => window.axe.run(document));
  for (const v of result.violations) {
    failures.push(`axe: ${v.id} (${v.impact}): ${v.help} at ${v.nodes.map(n => n.target).join(' ')}`);
  }
  console.log(`axe-core ${result.testEngine.version}: ${result.passes.length} rules passed, ` +
              `${result.violations.length} violated, ${result.incomplete.length} to review`);

  // The page with nothing sent yet is not checked here: the server tests cover its text.
  await page.screenshot({ path: screenshot, fullPage: true });
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
for (const f of failures) console.error(`FAIL: ${f}`);
if (failures.length > 0) process.exit(1);
console.log('PASS');
