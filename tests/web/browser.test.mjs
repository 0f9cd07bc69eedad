// The browser build played in Chromium as players would: a phone's taps and drags, the bot
// winning levels in real time, progress kept across a reload, and the page's own messages for
// faults. Run by ./check --web (node --test tests/web/).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { drag, launch, openPage, phone, startServer, tap, waitForFirstFrame, waitForTrace } from './harness.mjs';

let server;
let origin;
let browser;

before(async () => {
  ({ server, origin } = await startServer());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

const loaded = (name) => (e) => e.ev === 'scene_loaded' && e.name === name;
const levelStarted = (n) => (e) => e.ev === 'analytics' && e.kind === 'progression' && e.status === 'start' && e.score === n;
const levelWon = (n) => (e) => e.ev === 'analytics' && e.kind === 'progression' && e.status === 'complete' && e.score === n;

describe('the browser build', () => {
  it('plays on a phone from the privacy gate into level 1, where a drag looks around', async () => {
    const context = await browser.createBrowserContext();
    const { page, problems } = await openPage(context);
    await page.evaluateOnNewDocument(() => {
      window.vibrations = [];
      navigator.vibrate = (ms) => { window.vibrations.push(ms); return true; };
    });
    await page.goto(`${origin}/?trace=1`);
    await waitForFirstFrame(page);
    const stats = await page.evaluate(() => window.greasepaint.stats());
    assert.deepEqual([stats.width, stats.height], [phone.width * 2, phone.height * 2],
                     'the canvas draws at the phone\'s pixel ratio');

    await waitForTrace(page, (e) => e.ev === 'active' && e.path === 'MenuCanvas/Policy' && e.value === true,
                       { what: 'the privacy panel' });
    await tap(page, 'BtnAccept');

    // Vibration switched back on buzzes once, through the phone's Vibration API.
    await tap(page, 'BtnSetting');
    await tap(page, 'VibrationSwitch');
    await waitForTrace(page, (e) => e.ev === 'prefs' && e.key === 'Vibration', { what: 'vibration off' });
    await tap(page, 'VibrationSwitch');
    await waitForTrace(page, (e) => e.ev === 'haptic' && e.type === 'MediumImpact', { what: 'the haptic' });
    assert.deepEqual(await page.evaluate(() => window.vibrations), [60]);
    await tap(page, 'BtnCross');

    await tap(page, 'BtnPlay');
    await waitForTrace(page, loaded('1_LevelSelection'), { what: 'the level list' });
    await tap(page, 'Level1');
    await waitForTrace(page, levelStarted(1), { what: 'level 1 to start' });
    // Numbers in analytics ids read as on the desktop (the page's own float formatting).
    await waitForTrace(page, (e) => e.ev === 'analytics' && e.id === 'LevelStart:levelNumber:1',
                       { what: 'the level-start design event' });

    // The look tutorial: the first drag over the look area leads to the window prompt.
    await drag(page, [650, 200], [350, 210]);
    await waitForTrace(page, (e) => e.ev === 'text' && /Now Look at window/.test(e.value),
                       { what: 'the window prompt after the drag', timeout: 30_000 });

    // Turned to portrait, the canvas follows.
    await page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: false });
    await page.waitForFunction((w, h) => {
      const s = window.greasepaint.stats();
      return s && s.width === w && s.height === h;
    }, { timeout: 20_000, polling: 100 }, phone.height * 2, phone.width * 2);
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('lets the bot win levels 1 and 2 in real time, and the wins survive a reload', async () => {
    const context = await browser.createBrowserContext();
    const { page, problems } = await openPage(context);
    await page.goto(`${origin}/?trace=1&autoplay=1&seed=2`);
    await waitForFirstFrame(page);
    await waitForTrace(page, levelWon(1), { what: 'the bot to win level 1', timeout: 180_000 });
    await waitForTrace(page, levelWon(2), { what: 'the bot to win level 2', timeout: 180_000 });
    const kept = await page.evaluate(async () => {
      const storage = window.greasepaint.storage();
      await storage.whenKept();
      return { mounted: storage.mounted, copies: storage.copies, failures: storage.failures };
    });
    assert.equal(kept.mounted, true);
    assert.ok(kept.copies > 0 && kept.failures === 0, JSON.stringify(kept));
    // The levels' navigation meshes came with the page: none was built, so none was kept.
    const built = await page.evaluate(() => {
      const cache = FS.analyzePath('/data/cache');
      return cache.exists ? FS.readdir('/data/cache').filter((f) => f.startsWith('nav-')) : [];
    });
    assert.deepEqual(built, []);

    // A player comes back: level 3, opened by the win of level 2, starts from the list.
    await page.goto(`${origin}/?trace=1`);
    await waitForFirstFrame(page);
    await tap(page, 'BtnPlay');
    await waitForTrace(page, loaded('1_LevelSelection'), { what: 'the level list' });
    await tap(page, 'Level3');
    await waitForTrace(page, levelStarted(3), { what: 'level 3 to start after the reload' });
    assert.deepEqual(problems, []);
    await context.close();
  });

  it('tells the player on the page what keeps the game from starting', async () => {
    const cases = [
      { name: 'a missing data package', data: 'missing', message: /data could not be downloaded \(HTTP 404\)/ },
      { name: 'a data package cut short', data: 'cut', message: /data arrived incomplete/ },
      { name: 'a browser without WebGL 2', webgl2: false, message: /needs WebGL 2/ },
    ];
    for (const c of cases) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      if (c.webgl2 === false) {
        await page.evaluateOnNewDocument(() => {
          const getContext = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
          };
        });
      }
      if (c.data) {
        await page.setRequestInterception(true);
        page.on('request', async (request) => {
          if (!request.url().endsWith('/greasepaint.data')) return request.continue();
          if (c.data === 'missing') return request.respond({ status: 404, body: 'not found' });
          const whole = await fetch(request.url()).then((r) => r.arrayBuffer());
          return request.respond({ status: 200, contentType: 'application/octet-stream',
                                   body: Buffer.from(whole.slice(0, whole.byteLength >> 1)) });
        });
      }
      await page.goto(`${origin}/`);
      const message = await page.waitForFunction(() => window.greasepaint.message, { timeout: 30_000, polling: 100 })
        .then((h) => h.jsonValue());
      assert.match(message, c.message, c.name);
      assert.equal(await page.$eval('#message', (m) => !m.hidden && m.offsetHeight > 0), true, c.name);
      await context.close();
    }
  });

  it('plays on without saving where IndexedDB is refused or full: a log line, or one notice', async () => {
    // Refused from the start (a private window): nothing on the page, one line in the log.
    let context = await browser.createBrowserContext();
    let { page, problems } = await openPage(context);
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
    });
    await page.goto(`${origin}/?trace=1`);
    await waitForFirstFrame(page);
    await tap(page, 'BtnAccept');
    await waitForTrace(page, (e) => e.ev === 'prefs' && e.key === 'Policy', { what: 'the policy to be stored' });
    const lines = await page.evaluate(() => window.greasepaint.trace().map((l) => JSON.parse(l)));
    assert.equal(lines.filter((e) => e.ev === 'log' && /preferences last only for this run/.test(e.msg)).length, 1);
    assert.equal(await page.evaluate(() => window.greasepaint.message), null);
    assert.deepEqual(problems, []);
    await context.close();

    // Full once the game runs: the write is not counted as kept, the player is told once, and
    // the game goes on.
    context = await browser.createBrowserContext();
    ({ page, problems } = await openPage(context));
    await page.evaluateOnNewDocument(() => {
      window.storageFull = false;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.storageFull) throw new DOMException('the disk is full', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    await page.goto(`${origin}/?trace=1`);
    await waitForFirstFrame(page);
    await page.evaluate(() => { window.storageFull = true; });
    await tap(page, 'BtnAccept');
    await tap(page, 'BtnPlay');
    await waitForTrace(page, loaded('1_LevelSelection'), { what: 'the level list' });
    const storage = await page.evaluate(async () => {
      const s = window.greasepaint.storage();
      await s.whenKept();
      return { failures: s.failures, pending: s.pending, message: window.greasepaint.message };
    });
    assert.ok(storage.failures >= 1 && storage.pending, JSON.stringify(storage));
    assert.match(storage.message, /Progress cannot be saved/);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
