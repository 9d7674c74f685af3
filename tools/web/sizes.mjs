// Prints what the web page weighs and how fast it starts and plays: the wasm, JS and data files
// raw and gzipped, the time to the first frame cold and on reload in headless Chromium, and the
// main loop's frames per second in level 1.   node tools/web/sizes.mjs build-web
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve } from './serve.mjs';
import { browserOptions } from './browser.mjs';

const require = createRequire(join(process.env.CAFE_NODE_MODULES || '.', 'x.js'));
const puppeteer = require('puppeteer-core');
const folder = process.argv[2] || 'build-web';

let total = 0, totalGzip = 0;
for (const file of ['cafe.wasm', 'cafe.js', 'cafe.worker.js', 'cafe.data', 'index.html']) {
  const bytes = readFileSync(join(folder, file));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gz;
  console.log(`${file.padEnd(16)} ${(bytes.length / 1e6).toFixed(2).padStart(6)} MB  ${(gz / 1e6).toFixed(2).padStart(6)} MB gzip`);
}
console.log(`${'all'.padEnd(16)} ${(total / 1e6).toFixed(2).padStart(6)} MB  ${(totalGzip / 1e6).toFixed(2).padStart(6)} MB gzip`);

const profile = mkdtempSync(join(tmpdir(), 'cafe-web-sizes-'));
const server = await serve(folder, 0);
const browser = await puppeteer.launch(browserOptions(profile));
const page = await browser.newPage();
await page.setViewport({ width: 960, height: 540 });
const firstFrame = async (load) => {
  const started = Date.now();
  await load();
  await page.waitForFunction(() => window.Module && Module.cafeFirstFrame > 0, { timeout: 60000 });
  return Date.now() - started;
};
const cold = await firstFrame(() => page.goto(`http://127.0.0.1:${server.address().port}/`));
const warm = await firstFrame(() => page.reload());
console.log(`first frame: ${cold} ms cold, ${warm} ms on reload`);

// Into level 1 through the protocol (this is a measurement, not a player), then the loop's rate.
const send = (command) => page.evaluate((line) => JSON.parse(Module.ccall('page_request', 'string', ['string'], [line])), JSON.stringify(command));
await send({ cmd: 'static', name: 'MainMenuGame.WhichLevelLoad', value: 0 });
await send({ cmd: 'load', scene: 'Cafe' });
await new Promise((r) => setTimeout(r, 8000));
const rates = [];
for (let i = 0; i < 5; ++i) {
  await new Promise((r) => setTimeout(r, 1000));
  rates.push(await page.evaluate(() => Module.cafeFps));
}
console.log(`level 1: ${(rates.reduce((a, b) => a + b, 0) / rates.length).toFixed(1)} frames per second (main loop, 960x540, software WebGL)`);
await browser.close();
server.close();
rmSync(profile, { recursive: true, force: true });
