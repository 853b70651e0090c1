// The browser build's start-up in headless Chromium with its network throttled through the
// DevTools protocol (20 Mbit/s down, 40 ms latency), each run a first visit (a fresh
// context: no cache, no storage): navigation to the prompt, the start key to the first
// audio callback that mixes the introduction, and the bytes transferred before it. Also
// the AudioContext's rate and latencies; in the last run, key to sound in a level.
// Baseline, measured in the same run and the same conditions: a page of the same origin
// fetching, all at once, the files the prompt waits for (the page, its scripts, the
// program, the data folder's own files, and the introduction at the normal rate, which a
// first visit plays).
//
//   node web_startup.mjs PORT RUNS
import { chromium } from 'playwright-core';

const [port, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const base = `http://127.0.0.1:${port}/chimebox/play/`;
const throttle = { offline: false, latency: 40, downloadThroughput: 20e6 / 8, uploadThroughput: 20e6 / 8 };

// In the page: the prompt's time (set by the page), the start key's time stamp, and the
// first callback of the page's ScriptProcessorNode (SDL's output) that mixes a sample.
function instrument() {
  window.chimeboxTiming = {};
  window.chimeboxTiming.keys = [];
  document.addEventListener('keydown', e => {
    if (window.chimeboxTiming.key === undefined) window.chimeboxTiming.key = e.timeStamp;
    window.chimeboxTiming.keys.push(e.timeStamp);
  }, true);
  const setter = Object.getOwnPropertyDescriptor(AudioNode.prototype, 'onaudioprocess') ||
                 Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    set(callback) {
      window.chimeboxTiming.context = this.context;
      window.chimeboxTiming.onsets = [];
      window.chimeboxTiming.frames = this.bufferSize;
      let wasLoud = false;
      setter.set.call(this, function (event) {
        callback.call(this, event);
        const out = event.outputBuffer.getChannelData(0);
        let loud = false;
        for (let i = 0; i < out.length && !loud; ++i) loud = Math.abs(out[i]) > 1e-4;
        const now = performance.now();
        if (loud && window.chimeboxTiming.sound === undefined) window.chimeboxTiming.sound = now;
        // A sound starting out of silence: the callback that first mixes it.
        if (loud && !wasLoud) window.chimeboxTiming.onsets.push(now);
        wasLoud = loud;
      });
    },
    get() { return setter.get.call(this); },
  });
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

async function throttledPage() {
  const context = await browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', throttle);
  return { context, page };
}

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));
const presses = 20;
let keyToSound = [];
let bufferFrames = 0;
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figures = { prompt: [], sound: [], bytes: [], baseline: [] };
let audio = null;
try {
  for (let run = 0; run < runs; ++run) {
    // The baseline: the prompt's files fetched at once from a page of the same origin.
    {
      const { context, page } = await throttledPage();
      await page.goto(`${base}data/files.txt`);
      const rootFiles = (await page.evaluate(() => document.body.innerText)).split('\n')
        .map(line => line.split(' ')[1]).filter(name => name && !name.includes('/'));
      const ms = await page.evaluate(async names => {
        const start = performance.now();
        await Promise.all(names.map(async name => (await fetch(name, { cache: 'no-store' })).arrayBuffer()));
        return performance.now() - start;
      }, ['index.html', 'chimebox-page.js', 'chimebox.js', 'chimebox.wasm', 'data/files.txt',
          'data/game/game_intro.vgz', ...rootFiles.map(n => `data/${n}`)].map(n => `${base}${n}`));
      figures.baseline.push(ms);
      await context.close();
    }
    const { context, page } = await throttledPage();
    await page.addInitScript(instrument);
    await page.goto(base);
    await page.waitForFunction(() => window.chimeboxTiming.prompt !== undefined, null, { timeout: 60000 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.chimeboxTiming.sound !== undefined, null, { timeout: 60000 });
    const t = await page.evaluate(() => {
      const timing = window.chimeboxTiming;
      const entries = performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
        .filter(e => e.responseEnd <= timing.sound);
      const before = entries.reduce((sum, e) => sum + e.transferSize, 0);
      // By folder of the data (the page's own files under "page").
      const byFolder = {};
      for (const e of entries) {
        const m = /\/data\/([^/]+)\//.exec(e.name);
        const key = m ? m[1] : 'page';
        byFolder[key] = (byFolder[key] || 0) + e.transferSize;
      }
      const c = timing.context;
      return { prompt: timing.prompt, sound: timing.sound - timing.key, bytes: before, byFolder,
               audio: { sampleRate: c.sampleRate, baseLatency: c.baseLatency, outputLatency: c.outputLatency } };
    });
    figures.prompt.push(t.prompt);
    figures.sound.push(t.sound);
    figures.bytes.push(t.bytes);
    figures.byFolder = t.byFolder;
    audio = t.audio;
    if (run === runs - 1) {
      // Key to sound: in a level before its clock runs, each arrow plays the cell it
      // reaches out of silence. The keys' time stamps against the callbacks that first mix
      // their sounds.
      await page.evaluate(() => Module.chimebox.whenAllFetched());
      for (const key of ['Control', 'ArrowDown', 'Enter']) { await page.keyboard.press(key); await pause(400); }
      await pause(2500);
      const from = await page.evaluate(() => window.chimeboxTiming.keys.length);
      for (let i = 0; i < presses; ++i) {
        await page.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
        await pause(1500);
      }
      keyToSound = await page.evaluate(n => {
        const timing = window.chimeboxTiming;
        return timing.keys.slice(n).map(k => {
          const onset = timing.onsets.find(t => t >= k);
          return onset === undefined ? Infinity : onset - k;
        });
      }, from);
      bufferFrames = await page.evaluate(() => window.chimeboxTiming.frames);
    }
    await context.close();
  }
} finally {
  await browser.close();
}
const f = v => v.toFixed(0);
const promptMs = median(figures.prompt);
const baselineMs = median(figures.baseline);
console.log(`runs: ${runs}, throttled to 20 Mbit/s down, 40 ms latency, first visits`);
console.log(`navigation to the prompt: median ${f(promptMs)} ms (goal 1500); baseline (the same files fetched at once) ${f(baselineMs)} ms; ratio ${(promptMs / baselineMs).toFixed(2)}`);
console.log(`start key to the introduction's first mixed callback: median ${f(median(figures.sound))} ms (goal 500), all ${figures.sound.map(f).join(' ')}`);
console.log(`bytes transferred before the introduction: median ${(median(figures.bytes) / 1e6).toFixed(2)} MB (goal 4)`);
console.log(`  of which, in the last run: ${Object.entries(figures.byFolder).map(([k, v]) => `${k} ${(v / 1e6).toFixed(2)} MB`).join(', ')}`);
const sorted = [...keyToSound].sort((a, b) => a - b);
const p99 = sorted[Math.min(sorted.length - 1, Math.ceil(0.99 * sorted.length) - 1)];
const bufferMs = bufferFrames / audio.sampleRate * 1000;
console.log(`key to sound in the page (${sorted.length} arrows in a level, key event time stamp to the callback that first mixes its sound): median ${median(sorted).toFixed(1)} ms, p99 ${p99.toFixed(1)} ms; goal: one callback buffer (${bufferFrames} frames, ${bufferMs.toFixed(1)} ms) + 5 ms = ${(bufferMs + 5).toFixed(1)} ms`);
console.log(`AudioContext: sampleRate ${audio.sampleRate} Hz, baseLatency ${(audio.baseLatency * 1000).toFixed(1)} ms, outputLatency ${(audio.outputLatency * 1000).toFixed(1)} ms`);
