// The game's page in headless Chromium on an emulated phone with touch, played as a
// player would: taps on the labels the page draws, a finger held on the gas pad, the
// finish screen's XP, and the balance still there after a reload.
//   DRIFT_SITE=build-web/site CHROMIUM=/usr/bin/chromium node --test web/browser_test.mjs
// Screenshots go to DRIFT_SHOTS (default: docs/web).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const root = resolve(import.meta.dirname, '..');
const siteDir = resolve(process.env.DRIFT_SITE || join(root, 'build-web/site'));
const shots = resolve(process.env.DRIFT_SHOTS || join(root, 'docs/web'));
// The browser on PATH (or named), not one of the test tool's own.
const executablePath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

// A 960 x 540 phone held sideways at twice its pixels; WebGL2 through SwiftShader.
const phone = { viewport: { width: 960, height: 540 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-first-run',
              '--disable-background-networking', '--disable-component-update', '--disable-sync', '--mute-audio'];

// What the page draws: [{ text, x, y }] at the centres of its labels (or pads).
async function drawn(page, what = 'drift_labels') {
  const rows = await page.evaluate(fn => Module.UTF8ToString(Module.ccall(fn, 'number', [], [])), what);
  return rows.split('\n').filter(Boolean).map(row => {
    const [text, x0, y0, x1, y1] = row.split('\t');
    return { text, x: (+x0 + +x1) / 2, y: (+y0 + +y1) / 2 };
  });
}

async function waitForLabel(page, match, seconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const label = (await drawn(page)).find(l => (typeof match === 'string' ? l.text === match : match.test(l.text)));
    if (label) return label;
    if (Date.now() > deadline) {
      const seen = (await drawn(page)).map(l => l.text).join(' | ');
      throw new Error(`no label ${match} within ${seconds} s; the screen shows: ${seen}`);
    }
    await page.waitForTimeout(250);
  }
}

async function tap(page, text, seconds = 20) {
  const label = await waitForLabel(page, text, seconds);
  await page.touchscreen.tap(label.x, label.y);
  await page.waitForTimeout(400);
}

// The XP balance the screen shows ("1234 XP").
async function balance(page) {
  const label = await waitForLabel(page, /^\d+ XP$/, 20);
  return parseInt(label.text, 10);
}

// How many colours a screenshot has, counted by the browser's own PNG decoder.
async function colours(context, png) {
  const page = await context.newPage();
  try {
    return await page.evaluate(async b64 => {
      const bytes = Uint8Array.from(atob(b64), c => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(image, 0, 0);
      const data = ctx.getImageData(0, 0, image.width, image.height).data;
      const seen = new Set();
      for (let i = 0; i < data.length; i += 4 * 7) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      return seen.size;
    }, png.toString('base64'));
  } finally {
    await page.close();
  }
}

async function shoot(page, name) {
  const png = await page.screenshot({ path: join(shots, name) });
  return png;
}

async function open(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  const start = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.drift && window.drift.state !== 'loading', null, { timeout: 120000 });
  return { page, errors, start };
}

test('the page plays on a phone: title, menus by touch, a race on the gas pad, XP paid and kept', { timeout: 600000 }, async () => {
  mkdirSync(shots, { recursive: true });
  const site = await serve(siteDir);
  const profile = mkdtempSync(join(tmpdir(), 'drift-browser-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath, headless: true, args, ...phone });
  try {
    const { page, errors, start } = await open(context, site.url);
    assert.equal(await page.evaluate(() => window.drift.state), 'running', 'the game starts');
    await waitForLabel(page, 'PLAY', 60);
    console.log(`# load time to the title: ${Date.now() - start} ms`);
    const title = await shoot(page, 'title.png');
    assert.ok(await colours(context, title) > 8, 'the title screen is drawn, not a flat colour');
    // The canvas fills the page at the device's pixels.
    const canvas = await page.evaluate(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; });
    assert.deepEqual(canvas, [1920, 1080]);

    await tap(page, 'PLAY');
    const startXp = await balance(page);
    await shoot(page, 'garage.png');
    await tap(page, 'RACE');
    // The shortest race: one lap.
    await waitForLabel(page, 'LAPS');
    while ((await drawn(page)).find(l => l.text === '-') && !(await drawn(page)).find(l => l.text === '1')) await tap(page, '-');
    await waitForLabel(page, '1');
    await shoot(page, 'track-select.png');
    await tap(page, 'PLAY');

    // In the race: the first touch brings the pads up; then a finger stays on GAS.
    await waitForLabel(page, /^LAP 1\/1$/, 60);
    await page.touchscreen.tap(480, 60);
    let pads = [];
    for (let i = 0; i < 40 && pads.length === 0; i++) {
      pads = await drawn(page, 'drift_pads');
      if (!pads.length) await page.waitForTimeout(100);
    }
    assert.equal(pads.length, 5, 'the driving pads show after the first touch');
    const gas = pads[2];
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: gas.x, y: gas.y, id: 1 }] });
    const speed = async () => parseInt((await waitForLabel(page, /KM\/H$/, 10)).text, 10);
    let fastest = 0;
    for (let i = 0; i < 30 && fastest < 30; i++) {
      await page.waitForTimeout(200);
      fastest = Math.max(fastest, await speed());
    }
    assert.ok(fastest >= 30, `the gas pad drives the car (reached ${fastest} km/h)`);
    await shoot(page, 'race.png');
    // A test cannot see the road: the finger lets go, the game's own bot takes the
    // wheel (as `drift play --bot` does), and the pause menu starts the race again.
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.evaluate(() => Module.ccall('drift_autopilot', null, [], []));
    await page.touchscreen.tap(924, 34);  // the pause button, top right
    await tap(page, 'RESTART');
    // The race runs in real time, so its outcome varies: one off the podium without a
    // drift pays nothing, and then the bot races again, three times at most.
    let earned = 0, prize = 0;
    for (let race = 1; race <= 3 && earned + prize === 0; race++) {
      if (race > 1) await tap(page, 'RESTART');
      await waitForLabel(page, 'GARAGE', 420);
      await page.waitForTimeout(2000);  // the standings and the pay come in
      earned = parseInt((await waitForLabel(page, /^Earned: \d+ XP$/)).text.slice(8), 10);
      prize = parseInt((await waitForLabel(page, /^\+\d+ XP$/)).text.slice(1), 10);
      console.log(`# race ${race}: earned ${earned} XP drifting, prize ${prize} XP`);
    }
    await shoot(page, 'finish.png');
    assert.ok(earned + prize > 0, 'the race pays XP');
    await tap(page, 'GARAGE');
    await waitForLabel(page, 'RACE', 60);
    const paidXp = await balance(page);
    assert.equal(paidXp, startXp + earned + prize, 'the garage shows the drift XP and the prize paid');
    // Saved to IndexedDB without being asked.
    await page.waitForFunction(() => window.drift.saves > 0 && window.drift.saveErrors === 0, null, { timeout: 10000 });

    // A second tab on the same progress is turned away.
    const second = await open(context, site.url);
    assert.equal(await second.page.evaluate(() => window.drift.state), 'refused');
    await shoot(second.page, 'second-tab.png');
    await second.page.close();

    // After a reload the balance is the one the race left.
    await page.reload();
    await page.waitForFunction(() => window.drift && window.drift.state === 'running', null, { timeout: 120000 });
    await tap(page, 'PLAY', 60);
    assert.equal(await balance(page), paidXp, 'the balance survives a reload');
    assert.deepEqual(errors, [], 'no script errors');
  } finally {
    await context.close();
    await site.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
