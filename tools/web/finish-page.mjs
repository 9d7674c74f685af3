// The web page's last build step:  node finish-page.mjs BUILD_DIR SW_TEMPLATE
// Names the build by its files' contents, writes its service worker (sw.js) with that version and
// the list of files to keep, and writes a pre-compressed copy of each file beside it (.br, .gz),
// which tools/web/serve.mjs (or any server that looks for them) sends to browsers that take them.
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

export const pageFiles = ['index.html', 'cafe.js', 'cafe.worker.js', 'cafe.wasm', 'cafe.data',
  'manifest.json', 'icon-192.png', 'icon-512.png'];

function writeIfChanged(file, bytes) {
  if (existsSync(file) && readFileSync(file).equals(bytes)) return;
  writeFileSync(file, bytes);
}

// .br and .gz beside `file`, remade only when the file is newer than them.
function compress(file) {
  const bytes = readFileSync(file);
  const since = statSync(file).mtimeMs;
  const stale = (copy) => !existsSync(copy) || statSync(copy).mtimeMs < since;
  if (stale(file + '.br'))
    writeFileSync(file + '.br', brotliCompressSync(bytes, { params: {
      [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }));
  if (stale(file + '.gz')) writeFileSync(file + '.gz', gzipSync(bytes, { level: 9 }));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, template] = process.argv.slice(2);
  const hash = createHash('sha256');
  for (const name of pageFiles) hash.update(name).update(readFileSync(join(dir, name)));
  const version = hash.digest('hex').slice(0, 16);
  const worker = readFileSync(template, 'utf8')
    .replace('@BUILD_VERSION@', version)
    .replace('@BUILD_FILES@', JSON.stringify(pageFiles));
  writeIfChanged(join(dir, 'sw.js'), Buffer.from(worker));
  for (const name of [...pageFiles, 'sw.js']) compress(join(dir, name));
  console.log(`web: page version ${version}`);
}
