// The web build played in a real browser: Debian's Chromium, headless, driven by Playwright
// against scripts/run-web.sh's server. A child's first session: the consent card, the menu, the
// music maker with a character dragged onto the stage; then a reload (consent remembered) and a
// load with the network cut (the service worker serves the game).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// Every wait is bounded, so a broken build fails in minutes, never hangs CI.
const kWaitMs = 30_000;
const kScreen = { width: 540, height: 960 };
const kEvidence = path.join(repo, 'build/web-test');
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

function findChromium() {
  if (process.env.TINYBAND_CHROMIUM) return process.env.TINYBAND_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not on PATH; try the next name
    }
  }
  throw new Error('no Chromium on PATH (scripts/install-deps.sh web installs it)');
}

function startServer() {
  const server = spawn('bash', [path.join(repo, 'scripts/run-web.sh'), '--port', '0'], {
    cwd: repo,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the web server printed no address')), kWaitMs);
    let text = '';
    server.stdout.on('data', chunk => {
      text += chunk;
      const line = text.split('\n')[0];
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(line.trim());
      }
    });
    server.on('exit', code => reject(new Error(`the web server ended with ${code}`)));
  });
  return { server, address };
}

// What one page load said on the console: trace lines, errors.
class Session {
  constructor(page) {
    this.page = page;
    this.trace = [];
    this.errors = [];
    page.on('console', msg => {
      const text = msg.text();
      if (text.startsWith('TRACE ')) this.trace.push(JSON.parse(text.slice(6)));
      // A data folder that could not be copied to the browser's storage loses what was kept.
      else if (msg.type() === 'error' || text.includes('could not be stored')) this.errors.push(text);
    });
    page.on('pageerror', err => this.errors.push(String(err)));
  }

  // What the page showed and said when a wait ran out, for whoever reads the failure.
  async keepEvidence(what) {
    mkdirSync(kEvidence, { recursive: true });
    const name = what.replace(/[^a-z0-9]+/gi, '_').slice(0, 60);
    await this.page.screenshot({ path: path.join(kEvidence, name + '.png') }).catch(() => {});
    writeFileSync(path.join(kEvidence, name + '.jsonl'), this.trace.map(l => JSON.stringify(l)).join('\n') + '\n');
  }

  reset() {
    this.trace = [];
  }

  // Waits for `predicate` to give something; a full-screen ad that comes up meanwhile is closed.
  async until(what, predicate, ms = kWaitMs) {
    const end = Date.now() + ms;
    for (;;) {
      const stopped = this.errors.find(e => e.startsWith('Tiny Band stopped'));
      if (stopped) throw new Error(`${stopped} (while waiting for ${what})`);
      await this.closeFullScreenAd();
      const found = await predicate();
      if (found) return found;
      if (Date.now() > end) {
        await this.keepEvidence(what);
        throw new Error(`timed out waiting for ${what} (the page and its trace are in ${kEvidence})`);
      }
      await sleep(100);
    }
  }

  scene(name) {
    return this.until(`the ${name} scene`, () => this.trace.find(l => l.scene === name));
  }

  shown(objectPath) {
    return this.trace.some(l => l.shown === objectPath && l.value === true);
  }

  // An active object's centre in the page's pixels, or null.
  async center(objectPath) {
    const xy = await this.page.evaluate(p => Module.ccall('tinyband_object_center', 'string', ['string'], [p]), objectPath);
    if (!xy) return null;
    const [x, y] = xy.split(' ').map(Number);
    return this.toPage(x, y);
  }

  async toPage(x, y) {
    const box = await this.page.locator('canvas').boundingBox();
    return { x: box.x + (x * box.width) / kScreen.width, y: box.y + (y * box.height) / kScreen.height };
  }

  // Taps an object as a child does: again when nothing happened (an ad came up under the finger,
  // the panel was still arriving), until `effect` shows.
  async tap(objectPath, what, effect) {
    await this.until(what, async () => {
      const at = await this.center(objectPath);
      if (!at || this.fullScreenAdShowing()) return false;
      await this.page.mouse.click(at.x, at.y);
      const end = Date.now() + 8000;
      while (Date.now() < end) {
        if (await effect()) return true;
        await sleep(100);
      }
      return false;
    });
  }

  async drag(fromPath, toPath) {
    const from = await this.until(`${fromPath} to be on screen`, () => this.center(fromPath));
    const to = await this.until(`${toPath} to be on screen`, () => this.center(toPath));
    await this.page.mouse.move(from.x, from.y);
    await this.page.mouse.down();
    await this.page.mouse.move(to.x, to.y, { steps: 12 });
    await this.page.mouse.up();
  }

  fullScreenAdShowing() {
    const fullScreen = /^(Interstitial|Rewarded|RewardedInterstitial|AppOpen)(Displayed|Hidden)$/;
    const ads = this.trace.filter(l => l.sdk === 'ads' && fullScreen.test(l.event || ''));
    return ads.length > 0 && ads[ads.length - 1].event.endsWith('Displayed');
  }

  // A full-screen ad card covers the game until its X is tapped, as a child would.
  async closeFullScreenAd() {
    if (!this.fullScreenAdShowing()) return;
    // The card's close button: a square of a ninth of the screen's short side, near the top right.
    const s = Math.min(kScreen.width, kScreen.height) / 9;
    const x = await this.toPage(kScreen.width - s * 0.8, s * 0.8);
    await this.page.mouse.click(x.x, x.y);
    for (let i = 0; i < 30 && this.fullScreenAdShowing(); ++i) await sleep(100);
  }

  // How many distinct colours the canvas shows (a blank or failed canvas shows one).
  async colours() {
    const png = (await this.page.locator('canvas').screenshot()).toString('base64');
    return this.page.evaluate(async b64 => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    }, png);
  }

  firstFrameMs() {
    return this.page.evaluate(() => {
      const m = performance.getEntriesByName('tinyband-first-frame')[0];
      return m ? m.startTime : null;
    });
  }
}

let browser, context, server, base, session;

before(async () => {
  const started = startServer();
  server = started.server;
  base = await started.address;
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      // WebGL on the CPU: CI machines have no GPU.
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      // Sound starts only once the player has pressed something, as on a phone.
      '--autoplay-policy=document-user-activation-required',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  context = await browser.newContext({ viewport: kScreen, deviceScaleFactor: 1 });
  // The game's internet check asks an outside address; this machine has no internet, so the
  // browser is answered here, as if it were online.
  await context.route(url => !url.href.startsWith(base), route => route.fulfill({ status: 200, body: '' }));
  // Every sound the page sends to the speakers also goes through an analyser the test can read.
  await context.addInitScript(() => {
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode && !this.context.tinybandAnalyser) {
        const analyser = this.context.createAnalyser();
        analyser.fftSize = 2048;
        connect.call(analyser, target);
        this.context.tinybandAnalyser = analyser;
        window.tinybandAudioContext = this.context;
      }
      return target instanceof AudioDestinationNode ? connect.call(this, this.context.tinybandAnalyser, ...rest) : connect.call(this, target, ...rest);
    };
  });
  const page = await context.newPage();
  session = new Session(page);
});

after(async () => {
  await browser?.close();
  server?.kill();
});

test('the web build plays in a real browser', { timeout: 240_000 }, async t => {
  const page = session.page;

  await t.test('the first frame is drawn and the canvas is not blank', async () => {
    await page.goto(base + '?trace=1');
    await session.until('the first frame', () => session.firstFrameMs());
    const ms = await session.firstFrameMs();
    const ready = await page.evaluate(() => performance.getEntriesByName('tinyband-runtime-ready')[0]?.startTime);
    console.log(`# runtime ready ${Math.round(ready)} ms, first frame ${Math.round(ms)} ms after navigation`);
    await session.scene('PreSplash');
    await session.until('the consent card', () => session.center('Canvas/ConsentPanel/Card/OkButton'));
    assert.ok((await session.colours()) > 8, 'the consent card is drawn');
    // The game draws into as many pixels as the canvas shows, not a smaller picture stretched.
    const pixels = () => page.evaluate(() => {
      const c = document.getElementById('canvas');
      const box = c.getBoundingClientRect();
      return c.width === Math.round(box.width) && c.height === Math.round(box.height) ? [c.width, c.height] : null;
    });
    await session.until('the canvas to have the pixels of its box', pixels, 5000);
  });

  await t.test('a tap on the consent button moves on to the loading screen and starts the sound', async () => {
    await session.tap('Canvas/ConsentPanel/Card/OkButton', 'the loading screen', () => session.shown('Canvas/LoadingPanel'));
    const state = await session.until('an audio context', () => page.evaluate(() => window.tinybandAudioContext?.state));
    assert.equal(state, 'running');
  });

  await t.test('after a reload the consent card is not shown again', async () => {
    await session.scene('MusicMainMenu');
    await page.evaluate(() => Module.tinybandStored());
    session.reset();
    await page.reload();
    await session.scene('MusicMainMenu');
    assert.ok(!session.shown('Canvas/ConsentPanel'), 'the consent given before the reload is remembered');
  });

  await t.test('the music maker is reached by taps and a dragged character starts its beat', async () => {
    await session.tap('Canvas/PreMenuPanel/PlayButton', 'the modes', () => session.center('Canvas/MainMenuPanel/ModeMusic'));
    await session.tap('Canvas/MainMenuPanel/ModeMusic', 'the orientation card', () => session.center('Canvas/ResolutionPanel/Card/PortraitButton'));
    await session.tap('Canvas/ResolutionPanel/Card/PortraitButton', 'the portrait stage', () => session.trace.some(l => l.scene === 'MusicGameplayPortrait'));
    // The first visit opens with a tutorial over the stage; the child skips it.
    const skip = await session.center('Canvas/TutorialPanel/SkipButton');
    if (skip) await page.mouse.click(skip.x, skip.y);
    await session.until('the tutorial to close', async () => !(await session.center('Canvas/TutorialPanel')));
    const before = session.trace.length;
    await session.drag('Canvas/Tray/Drum', 'Canvas/Stage/Slot1');
    await session.until('a beat to start', () => session.trace.slice(before).find(l => l.clip === 'beat_drum' && l.state === 'playing'));
    const peak = await session.until('the beat to be heard', () =>
      page.evaluate(() => {
        const a = window.tinybandAudioContext?.tinybandAnalyser;
        if (!a) return 0;
        const samples = new Float32Array(a.fftSize);
        a.getFloatTimeDomainData(samples);
        const loudest = samples.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
        return loudest > 0.01 ? loudest : 0;
      }), 10_000);
    console.log(`# audio peak ${peak.toFixed(3)}`);
    // Frame pacing with the band playing: the gaps between the page's animation frames.
    const gaps = await page.evaluate(
      () =>
        new Promise(resolve => {
          const times = [];
          const tick = t => {
            times.push(t);
            if (times.length < 181) requestAnimationFrame(tick);
            else resolve(times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b));
          };
          requestAnimationFrame(tick);
        }));
    const costs = (await page.evaluate(() => Module.tinybandFrameMs.slice(-180))).sort((a, b) => a - b);
    const at = (list, q) => list[Math.min(list.length - 1, Math.floor(q * list.length))].toFixed(1);
    console.log(`# music maker: a frame costs ${at(costs, 0.5)} ms (median), ${at(costs, 0.95)} ms (95th percentile);` +
      ` frames come every ${at(gaps, 0.5)} ms (median), ${at(gaps, 0.95)} ms (95th percentile)`);
    mkdirSync(kEvidence, { recursive: true });
    await page.screenshot({ path: path.join(kEvidence, 'stage.png') });
  });

  await t.test('with the network cut the page starts from the service worker', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.evaluate(() => Module.tinybandStored());
    await context.setOffline(true);
    session.reset();
    await page.reload();
    await session.scene('PreSplash');
    await session.until('the first frame', () => session.firstFrameMs());
    assert.ok((await session.colours()) > 8, 'the game is drawn offline');
    await context.setOffline(false);
  });

  // A phone: touch only, two pixels to a point. Nothing here is evaluated in the page before the
  // first touch, since an evaluation counts as the player's gesture and would let the sound start.
  const phone = await browser.newContext({ viewport: kScreen, deviceScaleFactor: 2, hasTouch: true });
  await phone.route(url => !url.href.startsWith(base), route => route.fulfill({ status: 200, body: '' }));
  await phone.addInitScript(() => {
    const Context = window.AudioContext;
    window.AudioContext = function (...args) {
      const audio = new Context(...args);
      audio.addEventListener('statechange', () => console.log('AUDIO ' + audio.state));
      return audio;
    };
  });
  const touched = new Session(await phone.newPage());
  const audioStates = [];
  touched.page.on('console', msg => msg.text().startsWith('AUDIO ') && audioStates.push(msg.text().slice(6)));
  await t.test('on a phone the first touch starts the sound and the game draws at the pixels of the display', async () => {
    await touched.page.goto(base + '?trace=1');
    await touched.scene('PreSplash');
    // One touch on the consent card's backdrop, away from its button.
    await touched.page.touchscreen.tap(270, 150);
    await touched.until('the sound to start', () => audioStates.at(-1) === 'running', 5000);
    // The consent button's centre as the 540x960 layout places it (--describe-scene PreSplash).
    await touched.until('the loading screen after a touch', async () => {
      if (touched.shown('Canvas/LoadingPanel')) return true;
      await touched.page.touchscreen.tap(270, 605);
      await sleep(1000);
      return touched.shown('Canvas/LoadingPanel');
    });
    // The loading panel covers the screen: its centre is half the width, in the game's pixels 540 of 1080.
    const at = await touched.page.evaluate(() => Module.ccall('tinyband_object_center', 'string', ['string'], ['Canvas/LoadingPanel']));
    assert.equal(Number(at.split(' ')[0]), 540);
    await touched.until('the canvas to have 1080x1920 pixels', () =>
      touched.page.evaluate(() => document.getElementById('canvas').width === 1080 && document.getElementById('canvas').height === 1920), 5000);
  });
  await phone.close();

  await t.test('no console error', () => {
    assert.deepEqual([...session.errors, ...touched.errors], []);
  });
});
