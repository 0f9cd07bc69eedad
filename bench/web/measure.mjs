#!/usr/bin/env node
// Measures the browser build as the issue tracker asks for it: the download (gzipped), the time
// to the title screen's first frame with the files cached, and the frame rate of each level's
// start view at 1280 × 720 in Chromium (WebGL 2 on SwiftShader), from the game's own counters.
// Usage: node bench/web/measure.mjs [--levels 1,2,...] [--seconds S]   (after ./web --build-only)
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, openPage, siteDir, startServer, waitForFirstFrame, waitForTrace } from '../../tests/web/harness.mjs';

const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const levels = arg('--levels', '1,2,3,4,5,6,7,8').split(',').map(Number);
const seconds = Number(arg('--seconds', '5'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let total = 0;
for (const f of ['greasepaint.wasm', 'greasepaint.js', 'greasepaint.data']) {
  const bytes = readFileSync(path.join(siteDir, f));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += gz;
  console.log(`${f.padEnd(18)} ${String(bytes.length).padStart(9)} bytes ${String(gz).padStart(9)} gzipped`);
}
console.log(`download           ${String(total).padStart(9)} bytes gzipped (${(total / 1048576).toFixed(2)} MiB)`);

const { server, origin } = await startServer();
const browser = await launch();
try {
  const { page, problems } = await openPage(browser, { viewport: { width: 1280, height: 720, deviceScaleFactor: 1 } });
  await page.goto(`${origin}/`);
  await waitForFirstFrame(page);
  const firsts = [];
  for (let i = 0; i < 3; ++i) {
    await page.reload();
    await waitForFirstFrame(page);
    firsts.push(await page.evaluate(() => window.greasepaint.firstFrameMs));
  }
  console.log(`first title frame, files cached: ${firsts.map((ms) => ms.toFixed(0)).join(', ')} ms`);

  for (const level of levels) {
    await page.goto(`${origin}/?trace=1&scene=2_Gameplay&pref=Level=${level}&pref=levelConditions=${level}`);
    await waitForFirstFrame(page);
    await waitForTrace(page, (e) => e.ev === 'analytics' && e.status === 'start' && e.score === level,
                       { what: `level ${level} to start` });
    await sleep(2000);  // past the first frames' shader compiles and uploads
    const a = await page.evaluate(() => window.greasepaint.stats());
    await sleep(seconds * 1000);
    const b = await page.evaluate(() => window.greasepaint.stats());
    const fps = (b.frame - a.frame) / (b.realtime - a.realtime);
    console.log(`level ${level} start view: ${fps.toFixed(1)} fps, ${b.drawCalls} draws, ${b.triangles} triangles`);
  }
  await page.goto(`${origin}/?trace=1&scene=TestRoom`);
  await waitForFirstFrame(page);
  await sleep(2000);
  console.log(problems.length ? `console problems:\n  ${problems.join('\n  ')}` : 'no WebGL, page or console errors in any scene');
} finally {
  await browser.close();
  server.close();
}
