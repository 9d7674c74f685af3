// Prints what the web page weighs and how fast it starts and plays, on a phone's screen (844 by
// 390 CSS pixels, touch) in headless Chromium with software WebGL:
//   - each file raw and as sent (its .br copy; .gz beside it), and the download in all;
//   - the time to the first frame and to the consent screen on a fresh profile, with the CPU
//     slowed four times (a mid-range phone), then unslowed, then on a reload (the service worker);
//   - level 1's frame time at each picture quality tier, and the tier the page picks by itself.
// Goals, not tests: nothing here fails on a number.   node tools/web/sizes.mjs build-web
import { createRequire } from 'node:module';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from './serve.mjs';
import { browserOptions } from './browser.mjs';
import { pageFiles } from './finish-page.mjs';

const require = createRequire(join(process.env.CAFE_NODE_MODULES || '.', 'x.js'));
const puppeteer = require('puppeteer-core');
const folder = process.argv[2] || 'build-web';
const phone = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const mb = (n) => (n / 1e6).toFixed(2).padStart(6) + ' MB';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let raw = 0, sent = 0, gzip = 0;
for (const file of [...pageFiles, 'sw.js']) {
  const size = (suffix) => existsSync(join(folder, file + suffix)) ? readFileSync(join(folder, file + suffix)).length : 0;
  const [r, br, gz] = [size(''), size('.br') || size(''), size('.gz') || size('')];
  raw += r; sent += br; gzip += gz;
  console.log(`${file.padEnd(16)} ${mb(r)} raw  ${mb(br)} brotli  ${mb(gz)} gzip`);
}
console.log(`${'download'.padEnd(16)} ${mb(raw)} raw  ${mb(sent)} brotli  ${mb(gzip)} gzip`);

const server = await serve(folder, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const profiles = [];
async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'cafe-web-sizes-'));
  profiles.push(profile);
  const browser = await puppeteer.launch(browserOptions(profile));
  const page = await browser.newPage();
  await page.setViewport(phone);
  return { browser, page };
}
const send = (page, command) => page.evaluate((line) =>
  JSON.parse(Module.ccall('page_request', 'string', ['string'], [line])), JSON.stringify(command));
// Milliseconds from the navigation's start to the first frame and to the consent screen.
async function start(page, load) {
  await load();
  await page.waitForFunction(() => window.Module && Module.cafeFirstFrame > 0, { timeout: 120000, polling: 50 });
  const first = await page.evaluate(() => Module.cafeFirstFrame);
  for (let i = 0; i < 1200; ++i) {
    if ((await send(page, { cmd: 'get', object: 'PrivacyPolicyPanel' })).active) break;
    await sleep(50);
  }
  const consent = await page.evaluate(() => performance.now());
  return `${(first / 1000).toFixed(2)} s to the first frame, ${(consent / 1000).toFixed(2)} s to the consent screen`;
}

{
  const { browser, page } = await launch();
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  console.log(`cold start, CPU slowed x4: ${await start(page, () => page.goto(url))}`);
  await browser.close();
}
const { browser, page } = await launch();
console.log(`cold start:                ${await start(page, () => page.goto(url))}`);
console.log(`reload:                    ${await start(page, () => page.reload())}`);

// Level 1 through the protocol (this is a measurement, not a player), then each tier's frames.
async function intoLevel() {
  await send(page, { cmd: 'static', name: 'MainMenuGame.WhichLevelLoad', value: 0 });
  await send(page, { cmd: 'load', scene: 'Cafe' });
  await sleep(6000);
}
async function frameMs(seconds) {
  const rates = [];
  for (let i = 0; i < seconds; ++i) {
    await sleep(1000);
    rates.push(await page.evaluate(() => Module.cafeFps));
  }
  return 1000 / (rates.reduce((a, b) => a + b, 0) / rates.length);
}
await intoLevel();
const picked = await page.evaluate(() => Module.cafeQuality);
const times = {};
for (const tier of ['high', 'medium', 'low']) {
  await page.evaluate((t) => Module.ccall('page_quality', null, ['string'], [t]), tier);
  await sleep(1500);
  times[tier] = await frameMs(4);
  console.log(`level 1 at ${tier.padEnd(6)} ${times[tier].toFixed(1).padStart(7)} ms a frame (844x390, software WebGL, main loop)`);
}
console.log(`lowest tier's frame: ${(times.low / times.high * 100).toFixed(0)} % of the highest's`);
console.log(`the tier the page picked by itself here: ${picked}`);
await browser.close();
server.close();
for (const profile of profiles) rmSync(profile, { recursive: true, force: true });
