// Drives the browser build in Debian's Chromium (headless, WebGL 2 on SwiftShader) for the
// browser tests: serves the built page on 127.0.0.1, opens it as a phone or a desktop, collects
// the game's trace and every console problem, and taps where a player would.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../scripts/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const siteDir = process.env.GREASEPAINT_SITE || path.resolve(here, '../../build/web/site');

/// Chromium from $CHROMIUM or the PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no Chromium on the PATH (Debian: apt-get install chromium) and $CHROMIUM unset');
}

export async function startServer() {
  if (!existsSync(path.join(siteDir, 'greasepaint.wasm'))) {
    throw new Error(`no built page in ${siteDir}: run ./web --build-only`);
  }
  const server = await serve(siteDir, 0);
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

export async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-quic', '--mute-audio', '--autoplay-policy=no-user-gesture-required'];
  // Chromium refuses to start as root inside its sandbox; the game's players are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args, protocolTimeout: 300_000 });
}

export const phone = { width: 915, height: 412, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
                       isLandscape: true };

/// A page that records what went wrong: page errors, console errors, and any WebGL complaint.
export async function openPage(browser, { viewport = phone } = {}) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: viewport.isMobile
    ? 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36'
    : await browser.userAgent() });
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error' || /WebGL|GL_INVALID|GL ERROR/i.test(text)) problems.push(`console.${m.type()}: ${text}`);
  });
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  return { page, problems };
}

/// Waits until the page's trace has a line matching `test` (a function of the parsed line);
/// returns that line. Bounded by `timeout` ms of wall time.
export async function waitForTrace(page, test, { timeout = 60_000, what = 'a trace line' } = {}) {
  const until = Date.now() + timeout;
  let seen = 0;
  for (;;) {
    const lines = await page.evaluate((from) => window.greasepaint.trace().slice(from), seen);
    for (const line of lines) {
      const event = JSON.parse(line);
      if (test(event)) return event;
    }
    seen += lines.length;
    const message = await page.evaluate(() => window.greasepaint.message);
    if (message && !/cannot be saved/.test(message)) throw new Error(`the page says: ${message}`);
    if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 200));
  }
}

export const waitForFirstFrame = (page, timeout = 60_000) =>
  page.waitForFunction(() => window.greasepaint && window.greasepaint.firstFrameMs !== null,
                       { timeout, polling: 100 });

/// Waits for the button to be shown, then taps its centre as a finger would.
export async function tap(page, name, { timeout = 20_000 } = {}) {
  const at = await page.waitForFunction((n) => window.greasepaint.buttonAt(n), { timeout, polling: 100 }, name)
    .then((handle) => handle.jsonValue())
    .catch(() => { throw new Error(`no button '${name}' showed within ${timeout} ms`); });
  await page.touchscreen.tap(at.x, at.y);
  return at;
}

/// A one-finger drag over the screen in `steps` moves, each on its own frame or so.
export async function drag(page, from, to, steps = 12) {
  await page.touchscreen.touchStart(from[0], from[1]);
  for (let i = 1; i <= steps; ++i) {
    await new Promise((r) => setTimeout(r, 40));
    await page.touchscreen.touchMove(from[0] + ((to[0] - from[0]) * i) / steps,
                                     from[1] + ((to[1] - from[1]) * i) / steps);
  }
  await page.touchscreen.touchEnd();
}
