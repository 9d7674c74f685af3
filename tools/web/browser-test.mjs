// Plays the web page's opening in headless Chromium as a phone's player would, on a phone's
// landscape screen (844 by 390 CSS pixels) with touch only: the consent screen, the lobby's Play,
// the vehicle screen (its vehicles drawn as models), the level selection, level 1 paused and
// resumed with the back gesture and by holding the phone upright, its replay saved from the pause
// panel and played by cafe-sim to the same digest, then walked with the on-screen
// stick to its complete screen and Next; then a reload and a browser restart on the same profile,
// which must keep the progress, and a reload with the network gone, which must still play (with
// no paid rewarded video). On the way it measures every control a finger uses. Buttons are found
// where the page draws them (the protocol's "locate"); every press is a touch. Prints one line per
// check and "N passed, N failed"; the exit code is the number failed.
//
//   node tools/web/browser-test.mjs build-web      (tools/web.sh --test runs it)
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { serve } from './serve.mjs';
import { browserOptions } from './browser.mjs';

const require = createRequire(join(process.env.CAFE_NODE_MODULES || '.', 'x.js'));
const puppeteer = require('puppeteer-core');

const folder = process.argv[2] || 'build-web';
// A phone held sideways. The device scale stays 1: software WebGL draws every device pixel, and
// what is measured here is CSS pixels, which the scale does not change.
const landscape = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const upright = { ...landscape, width: landscape.height, height: landscape.width };
let viewport = landscape;
// The smallest control a finger can hit reliably, in CSS pixels.
const kFingerPixels = 44;
// The size each control a finger uses was drawn at, by name, as the test met it.
const targets = new Map();
const results = [];
const profile = mkdtempSync(join(tmpdir(), 'cafe-web-profile-'));
const server = await serve(folder, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
let browser, page;
const log = [];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function open() {
  browser = await puppeteer.launch(browserOptions(profile));
  page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.cafeFirstFrame > 0, { timeout: 60000 });
  return Date.now() - started;
}

async function request(command) {
  return page.evaluate((line) => JSON.parse(Module.ccall('page_request', 'string', ['string'], [line])),
    JSON.stringify(command));
}
async function until(what, test, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await test()) return;
    await sleep(100);
  }
  throw new Error('timed out waiting for ' + what);
}
const active = async (object) => (await request({ cmd: 'get', object })).active === true;
const scene = async () => (await request({ cmd: 'scene' })).name;

// Where an element is drawn, in the page's CSS pixels.
async function spot(where) {
  const r = await request({ cmd: 'locate', ...where });
  if (!r.ok) throw new Error(r.error);
  const [x, y, w, h] = r.rect, [sw, sh] = r.screen;
  return { x: (x + w / 2) * viewport.width / sw, y: (y + h / 2) * viewport.height / sh,
           w: w * viewport.width / sw, h: h * viewport.height / sh };
}
// Resolves after the browser has drawn at least one more frame (the game steps once a frame).
const nextFrame = () => page.evaluate(() => new Promise((done) =>
  requestAnimationFrame(() => requestAnimationFrame(done))));
// Records the size `where` is drawn at under `name`, the smallest seen so far.
async function measure(name, where) {
  const p = await spot(where);
  const seen = targets.get(name);
  if (!seen || Math.min(p.w, p.h) < Math.min(seen.w, seen.h)) targets.set(name, p);
}
async function touch(where, seconds = 20) {
  // A full-screen ad takes every touch: a player closes it first (once its X can be pressed).
  if (!where.ad_close) await closeShownAd();
  // The element must be drawn and at rest: a panel that slides in carries its buttons along, for
  // longer on a busy machine, and a tap where a button was a frame ago misses it.
  let p;
  await until(JSON.stringify(where) + ' to be drawn and at rest', async () => {
    try {
      const before = await spot(where);
      await nextFrame();
      p = await spot(where);
      return p.x === before.x && p.y === before.y;
    } catch { return false; }
  }, seconds);
  await page.touchscreen.tap(p.x, p.y);
}

async function check(name, body) {
  try {
    await body();
    results.push(true);
    console.log('ok - ' + name);
  } catch (e) {
    results.push(false);
    console.log('not ok - ' + name + ': ' + e.message);
    if (process.env.CAFE_WEB_SHOTS && page) {
      const file = join(process.env.CAFE_WEB_SHOTS, `failed-${results.length}.png`);
      await page.screenshot({ path: file }).catch(() => {});
      console.log('    picture: ' + file);
    }
    for (const line of log.slice(-8)) console.log('    page: ' + line);
  }
}

let coldMs = 0, reloadMs = 0;
await check('the page shows its first frame', async () => { coldMs = await open(); });
await check('the page can be installed and its service worker keeps it', async () => {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length)
    throw new Error(installabilityErrors.map((e) => e.errorId).join(', '));
  if (!(await page.evaluate(() => crossOriginIsolated))) throw new Error('not cross-origin isolated');
  await cdp.detach();
});
await check('the consent screen takes a touch on Accept and opens the lobby', async () => {
  await until('the consent screen', () => active('PrivacyPolicyPanel'));
  await touch({ op: 'MainMenuGame.OnAccept' });
  await until('the lobby', () => active('LobbyPanel'));
});
await check("the lobby's Play leads to the vehicle screen", async () => {
  await sleep(800);  // the lobby slides in
  await touch({ op: 'MainMenuGame.PlayButtonClicked_Func' });
  await until('the vehicle screen', async () => (await scene()) === 'Scooter Selection');
});
await check('the vehicle screen draws its vehicles and the cafe its furniture as models', async () => {
  const ids = ['kick_scooter', 'bicycle', 'scooter', 'motorbike', 'desk', 'chair'];
  const missing = [];
  for (const id of ids)
    if (!await page.evaluate((m) => Module.ccall('page_has_model', 'number', ['string'], [m]), id)) missing.push(id);
  if (missing.length) throw new Error('drawn as boxes: ' + missing.join(', '));
});
await check("the vehicle screen's select leads to the level selection", async () => {
  await sleep(800);
  await touch({ op: 'PurchasingSelection.BallSelectionToMainMenu' });
  await until('the level selection', async () => (await scene()) === 'MainMenu' && active('LevelSelection'));
});
async function closeShownAd() {
  for (let tries = 0; tries < 300; ++tries) {
    const r = await request({ cmd: 'locate', ad_close: true });
    if (r.ok) await touch({ ad_close: true });
    else if (!r.showing) return;
    await sleep(100);
  }
  throw new Error('a full-screen ad could not be closed');
}
// A full-screen ad that shows is closed with its own close button, as a player does.
async function closeAnyAd(seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const r = await request({ cmd: 'locate', ad_close: true });
    if (r.ok) {
      await measure("the ad's close", { ad_close: true });
      await touch({ ad_close: true });
      return;
    }
    await sleep(200);
  }
}
await check('level 1 is chosen and starts', async () => {
  await sleep(800);
  await touch({ op: 'MainMenuGame.OnLevelClick', arg: 0 });
  await touch({ op: 'MainMenuGame.SelectButtonForGameplay' });
  // The loading screen brings an interstitial ad when the device is online.
  await until('the gameplay scene', async () => {
    await closeAnyAd(0.3);
    return (await scene()) === 'Cafe';
  }, 40);
  await closeAnyAd(3);
  // The level opens with a short cutscene; an impatient player skips it.
  await until("level 1's task bar", async () => {
    for (const skip of ['SkipCutSceneButton1', 'SkipCutSceneButton2'])
      // The cutscene may end by itself while its skip button is being touched.
      if ((await request({ cmd: 'locate', object: skip })).ok) {
        await measure('Skip', { object: skip }).catch(() => {});
        await touch({ object: skip }, 3).catch(() => {});
      }
    return active('Task_Levels_UI');
  }, 60);
});
const pause = { op: 'GamePlay.PauseButtonHit' };
const paused = () => active('PausePanel');
// The touch controls a player sees in a level: drawn, and of a finger's size.
async function touchControlsDrawn() {
  for (const [name, where] of [['the stick', { object: 'Joystick' }], ['Use', { object: 'UseButton' }]]) {
    const r = await request({ cmd: 'locate', ...where });
    if (!r.ok) throw new Error(name + ' is not drawn');
    await measure(name, where);
  }
}
await check('the back gesture pauses the level and a second one resumes it, the touch controls staying', async () => {
  await until('the pause button', async () => (await request({ cmd: 'locate', ...pause })).ok);
  await measure('pause', pause);
  await touchControlsDrawn();
  await page.evaluate(() => history.back());
  await until('the pause panel', paused);
  await closeAnyAd(3);  // pausing may bring an interstitial
  await page.evaluate(() => history.back());
  await until('the level to resume', async () => !(await paused()));
  await touchControlsDrawn();
});
await check('held upright the level pauses under the cover and stays paused until the player resumes', async () => {
  viewport = upright;
  await page.setViewport(viewport);
  await until('the pause panel', paused);
  const cover = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  if (cover === 'none') throw new Error('no cover asks to turn the phone');
  viewport = landscape;
  await page.setViewport(viewport);
  await closeAnyAd(3);
  await sleep(1500);
  if (!await paused()) throw new Error('the level resumed by itself');
  await measure('Resume', { op: 'GamePlay.ResumeButtonHit' });
  await touch({ op: 'GamePlay.ResumeButtonHit' });
  await until('the level to resume', async () => !(await paused()));
});
// The pause panel's "Save replay": the page offers the file as a download, and the headless
// runner plays that file to the event trace digest the page recorded.
await check("the pause panel's Save replay offers a download that cafe-sim plays to the same digest", async () => {
  await touch(pause);
  await until('the pause panel', paused);
  await closeAnyAd(3);
  const offered = () => page.evaluate(() => Module.cafeReplaysOffered || 0);
  const before = await offered();
  await measure('Save replay', { op: 'ReplaySaver.Save' });
  await touch({ op: 'ReplaySaver.Save' });
  await until('the replay to be offered', async () => (await offered()) > before);
  const bytes = await page.evaluate(() => Array.from(FS.readFile(Module.cafeLastReplay)));
  const folder = mkdtempSync(join(tmpdir(), 'cafe-web-replay-'));
  const file = join(folder, 'page.replay');
  writeFileSync(file, Buffer.from(bytes));
  const sim = process.env.CAFE_SIM || join(dirname(fileURLToPath(import.meta.url)), '../../build/apps/cafe-sim/cafe-sim');
  const played = spawnSync(sim, ['--replay', file], { encoding: 'utf8', timeout: 120000 });
  if (played.status !== 0 || !/the run matched the recording/.test(played.stdout))
    throw new Error(`cafe-sim --replay exited ${played.status}: ${played.stdout}${played.stderr}`);
  rmSync(folder, { recursive: true, force: true });
  console.log('    ' + played.stdout.trim().split('\n').join('\n    '));
  await touch({ op: 'GamePlay.ResumeButtonHit' });
  await until('the level to resume', async () => !(await paused()));
});
await check('the on-screen stick walks the player out of the apartment to the complete screen', async () => {
  const stick = await spot({ object: 'Joystick' });
  // A finger holds the stick pushed forward, as a player walking toward the goal marker would.
  await page.touchscreen.touchStart(stick.x, stick.y);
  for (let step = 1; step <= 5; ++step) await page.touchscreen.touchMove(stick.x, stick.y - step * stick.h / 10);
  try {
    await until('the complete screen', () => active('LevelComplete'), 40);
  } finally {
    await page.touchscreen.touchEnd();
  }
});
await check("Next on the complete screen saves the progress and plays level 2", async () => {
  await closeAnyAd(6);  // the level's end brings an interstitial ad
  await sleep(3000);    // the coins count up
  await measure('Next', { op: 'GamePlay.NextButtonMain' });
  await touch({ op: 'GamePlay.NextButtonMain' });
  // Leaving the complete screen may bring another interstitial before level 2 loads.
  await until('level 2', async () => {
    await closeAnyAd(0.3);
    return (await request({ cmd: 'field', component: 'GamePlay', name: 'currentLevelIndex' })).value === 1;
  }, 40);
  await until('the saved progress', async () => (await request({ cmd: 'pref', key: 'UnlockLevelValue' })).value >= 2);
  // The store commits its writes in the background and the page then copies them to the browser's
  // storage: wait until a copy holding every write made so far has finished.
  const made = await page.evaluate(() => Module.cafeWritesMade || 0);
  if (!made) throw new Error('the page reports no saved writes');
  await until('the saves in the browser storage', () =>
    page.evaluate((n) => (Module.cafeSavedWrites || 0) >= n, made));
});
// A full browser storage: IndexedDB refuses every write, as it does when the quota is used up.
// The page tries again after growing delays, says so once in the console and once on screen, the
// game plays on, and once there is room again a copy holds every write.
async function fillStorage(full) {
  await page.evaluate((full) => {
    window.cafeStorageFull = full;
    window.cafeRefusedCopies = window.cafeRefusedCopies || 0;
    if (window.cafeStoragePatched) return;
    window.cafeStoragePatched = true;
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
      if (mode === 'readwrite' && window.cafeStorageFull) ++window.cafeRefusedCopies;
      return transaction.call(this, names, mode, ...rest);
    };
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.cafeStorageFull) throw new DOMException('the quota is used up', 'QuotaExceededError');
      return put.apply(this, args);
    };
  }, full);
}
await check('a full browser storage: saving backs off, says so once, and the saves land once there is room', async () => {
  const told = () => log.filter((line) => line.includes('saving to the browser storage failed')).length;
  const toldBefore = told();
  const frameBefore = (await request({ cmd: 'scene' })).frame;
  await fillStorage(true);
  for (let i = 0; i < 4; ++i) {
    await request({ cmd: 'pref', key: 'Coins', value: 100 + i });
    await sleep(1500);
  }
  const shown = await page.evaluate(() => document.getElementById('cafe-save-notice') !== null);
  const copies = await page.evaluate(() => window.cafeRefusedCopies);
  if (copies < 1) throw new Error('no copy was tried while the storage was full');
  // 1 s, 2 s, 4 s: at most four copies in six seconds, where every frame used to try one.
  if (copies > 4) throw new Error(`${copies} copies were tried in 6 s while the storage was full`);
  if (told() - toldBefore !== 1) throw new Error(`the trouble was said ${told() - toldBefore} times`);
  if (!shown) throw new Error('the page did not say so on screen');
  const notices = await page.evaluate(() => Module.cafeSaveNotices);
  if (notices !== 1) throw new Error(`${notices} notices on screen`);
  if ((await request({ cmd: 'scene' })).frame <= frameBefore) throw new Error('the game stopped');
  await fillStorage(false);
  await request({ cmd: 'pref', key: 'Coins', value: 200 });
  const made = await page.evaluate(() => Module.cafeWritesMade || 0);
  await until('the saves in the browser storage once there is room', () =>
    page.evaluate((n) => (Module.cafeSavedWrites || 0) >= n, made), 40);
});
const kept = async () => {
  const unlocked = (await request({ cmd: 'pref', key: 'UnlockLevelValue' })).value;
  const consent = (await request({ cmd: 'pref', key: 'ConsentSet' })).value;
  if (unlocked < 2 || consent !== 1) throw new Error(`after a restart UnlockLevelValue=${unlocked} ConsentSet=${consent}`);
};
await check('a reload keeps the progress and the consent', async () => {
  const started = Date.now();
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.cafeFirstFrame > 0, { timeout: 60000 });
  reloadMs = Date.now() - started;
  await kept();
  await sleep(2500);
  if (await active('PrivacyPolicyPanel')) throw new Error('the consent screen showed again');
});
await check('a browser restart keeps the progress', async () => {
  await browser.close();
  await open();
  await kept();
});
await check(`every control a finger uses is at least ${kFingerPixels} CSS pixels at 844x390`, async () => {
  // The ad's close is measured whenever an ad shows (when one does depends on the ads' timing;
  // tests/apps holds it to the same size on every phone screen).
  const expected = ['pause', 'the stick', 'Use', 'Skip', 'Resume', 'Next'];
  const unseen = expected.filter((name) => !targets.has(name));
  const small = [...targets].filter(([, p]) => Math.min(p.w, p.h) < kFingerPixels - 0.01)
    .map(([name, p]) => `${name} ${p.w.toFixed(1)}x${p.h.toFixed(1)}`);
  if (unseen.length || small.length)
    throw new Error([small.length ? 'too small: ' + small.join(', ') : '',
                     unseen.length ? 'never met: ' + unseen.join(', ') : ''].filter(Boolean).join('; '));
});
await check('offline, with the server gone, a reload plays with the saves and a rewarded video pays nothing', async () => {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => window.Module && Module.cafeFirstFrame > 0, { timeout: 60000 });
  await kept();
  await touch({ op: 'MainMenuGame.PlayButtonClicked_Func' });
  await until('the vehicle screen', async () => (await scene()) === 'Scooter Selection');
  const coins = (await request({ cmd: 'pref', key: 'Coins' })).value;
  await sleep(800);
  await touch({ object: 'GetCoinsButton' });
  await touch({ object: 'WatchAdForCoinsButton' });
  await until('the no-internet notice', () => active('NoInternetConnection'), 5);
  await sleep(2000);
  if ((await request({ cmd: 'locate', ad_close: true })).showing) throw new Error('an ad plays offline');
  const after = (await request({ cmd: 'pref', key: 'Coins' })).value;
  if (after !== coins) throw new Error(`offline the coins went from ${coins} to ${after}`);
});
try { await browser.close(); } catch {}
server.close();
rmSync(profile, { recursive: true, force: true });

console.log(`first frame: ${coldMs} ms cold, ${reloadMs} ms on reload`);
const passed = results.filter(Boolean).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(results.length - passed);
