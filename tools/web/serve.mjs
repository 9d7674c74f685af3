// Serves the web page's build folder on 127.0.0.1 with the headers its threads need
// (cross-origin isolation), for a browser on this machine:  node serve.mjs build-web [PORT]
// A port of 0 picks a free one; the first line printed is the page's address.
//
// A file with a pre-compressed copy beside it (FILE.br, FILE.gz, written by the build) is sent
// compressed to a browser that accepts that encoding. Every file carries a validator (an ETag
// from its contents), so a browser that has it asks again and gets "304 Not Modified" instead of
// the whole file; "no-cache" makes it ask each time, so a new build is never mixed with an old.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
};
// The encodings in the order they are preferred, with the suffix of their copies.
const encodings = [['br', '.br'], ['gzip', '.gz']];

// What `accept` (an Accept-Encoding header) allows, by name: "gzip;q=0" refuses gzip.
export function accepted(accept = '') {
  const allowed = new Set();
  for (const part of accept.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) allowed.add(name);
  }
  return allowed;
}

// Reads a file and its validator once per change (its size and time), not once per request.
const known = new Map();
async function load(file) {
  const s = await stat(file);
  if (!s.isFile()) throw new Error('not a file');
  const seen = known.get(file);
  if (seen && seen.mtimeMs === s.mtimeMs && seen.size === s.size) return seen;
  const body = await readFile(file);
  const entry = { mtimeMs: s.mtimeMs, size: s.size, body,
    etag: '"' + createHash('sha256').update(body).digest('base64url').slice(0, 22) + '"' };
  known.set(file, entry);
  return entry;
}

export function serve(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer(async (req, res) => {
    const headers = {
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
      'Cache-Control': 'no-cache',
    };
    try {
      let path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(root, path));
      // Nothing outside the build folder is ever read.
      if (file !== root && !file.startsWith(root + sep)) throw new Error('outside');
      const plain = await load(file);
      let sent = plain;
      const allowed = accepted(req.headers['accept-encoding']);
      for (const [name, suffix] of encodings) {
        if (!allowed.has(name)) continue;
        const copy = await load(file + suffix).catch(() => null);
        if (!copy) continue;
        sent = copy;
        headers['Content-Encoding'] = name;
        break;
      }
      headers['Content-Type'] = types[extname(file)] || 'application/octet-stream';
      headers['Vary'] = 'Accept-Encoding';
      headers['ETag'] = sent.etag;
      if (req.headers['if-none-match'] === sent.etag) {
        res.writeHead(304, headers);
        res.end();
        return;
      }
      headers['Content-Length'] = sent.body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : sent.body);
    } catch {
      res.writeHead(404, headers);
      res.end('not found');
    }
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder = 'build-web', port = '8088'] = process.argv.slice(2);
  const server = await serve(folder, Number(port));
  console.log(`http://127.0.0.1:${server.address().port}/`);
}
