// How the web page's scripts start Debian's Chromium headless: software WebGL 2 (SwiftShader),
// none of the browser's own background connections (this machine reaches no other host), and a
// profile folder of the caller's. Chromium refuses to start as root without --no-sandbox; a
// user's run keeps the sandbox.
import { execFileSync } from 'node:child_process';

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no chromium on PATH (apt-get install chromium, or set CHROMIUM)');
  }
}

export function browserOptions(profile) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
    '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-quic', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return { executablePath: chromiumPath(), headless: 'new', args, userDataDir: profile };
}
