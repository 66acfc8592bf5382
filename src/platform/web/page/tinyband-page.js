'use strict';
// Starts the game in this page: the runner's options from the address (?args=--seed%203), the
// data folder in the browser's storage, the trace on the console (?trace=1) and the service worker
// that lets the game start with no network.
(function () {
  const params = new URLSearchParams(location.search);
  const args = ['--assets-dir', '/assets', '--data-dir', '/data'];
  const tracing = params.has('trace') && params.get('trace') !== '0';
  if (tracing) args.push('--trace', '/dev/trace');
  const extra = params.get('args');
  const asked = extra ? extra.trim().split(/\s+/).filter(Boolean) : [];
  // The game draws at its screen's size in pixels: as many as the device shows for the canvas at
  // its largest (portrait or turned), so pictures and text stay sharp on a phone's dense display,
  // from the 540x960 layout's own size up to 1080x1920 at the same shape.
  if (!asked.includes('--screen')) {
    const ratio = window.devicePixelRatio || 1;
    const upright = Math.min(window.innerWidth / 540, window.innerHeight / 960);
    const turned = Math.min(window.innerWidth / 960, window.innerHeight / 540);
    const step = Math.min(120, Math.max(60, Math.ceil((540 * Math.max(upright, turned) * ratio) / 9 - 1e-6)));
    args.push('--screen', 9 * step + 'x' + 16 * step);
  }
  args.push(...asked);

  const status = document.getElementById('status');
  const canvas = document.getElementById('canvas');
  let lastErr = '';

  function stopped(why) {
    console.error('Tiny Band stopped: ' + why);
    status.textContent = 'Tiny Band stopped: ' + why;
    document.body.appendChild(status);
  }

  // Trace lines reach the console whole, one line a message, prefixed so a test can pick them out.
  function lineDevice(emit) {
    let bytes = [];
    const decoder = new TextDecoder();
    return code => {
      if (code === null || code === 10) {
        if (bytes.length) emit(decoder.decode(new Uint8Array(bytes)));
        bytes = [];
      } else {
        bytes.push(code);
      }
    };
  }

  window.Module = {
    canvas,
    arguments: args,
    print: line => console.log(line),
    // The game's log echoes warnings and errors as "[warning] ..." and "[error] ...".
    printErr: line => {
      lastErr = line;
      if (line.startsWith('[error]')) console.error(line);
      else console.warn(line);
    },
    preRun: [() => {
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      // The mounted folder comes up open to every user; the game refuses a data folder like that.
      // The browser's storage is this site's alone, so the folder is made private here.
      FS.chmod('/data', 0o700);
      Module.addRunDependency('tinyband-data');
      FS.syncfs(true, err => {
        if (err) console.warn('tinyband: the stored data folder could not be read: ' + err);
        Module.removeRunDependency('tinyband-data');
      });
      if (tracing) FS.createDevice('/dev', 'trace', null, lineDevice(line => console.log('TRACE ' + line)));
    }],
    onRuntimeInitialized: () => {
      performance.mark('tinyband-runtime-ready');
      status.remove();
    },
    onAbort: what => stopped(String(what)),
    // The runner ends only when it cannot play (bad options, a data folder it refuses).
    onExit: code => stopped(lastErr || 'exit status ' + code),
  };

  // The game draws at the engine's screen size; the canvas shows it as large as the page allows
  // at the same aspect. The web backend calls this when the screen turns.
  let aspect = { w: 540, h: 960 };
  function fit() {
    const scale = Math.min(window.innerWidth / aspect.w, window.innerHeight / aspect.h);
    canvas.style.width = Math.floor(aspect.w * scale) + 'px';
    canvas.style.height = Math.floor(aspect.h * scale) + 'px';
  }
  window.tinybandFit = (w, h) => {
    aspect = { w, h };
    fit();
  };
  window.addEventListener('resize', fit);
  fit();
  // SDL keeps the canvas's pixels at its window's size times the device's pixel ratio and sizes
  // its window by the canvas's box on a resize; the game sets its window's size when it opens and
  // turns, so a canvas that no longer has the pixels of its box is told of its size again (once
  // for each shape). The web backend asks this at the start of every frame.
  let told = '';
  window.tinybandSettle = () => {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.trunc(parseFloat(canvas.style.width) * ratio), h = Math.trunc(parseFloat(canvas.style.height) * ratio);
    if (canvas.width === w && canvas.height === h) return;
    const shape = [w, h, canvas.width, canvas.height].join(' ');
    if (shape === told) return;
    told = shape;
    window.dispatchEvent(new Event('resize'));
  };

  // A hidden page is an app in the background: it gets no frames, so the game's clock stands
  // still, and its sound stops until the page is seen again.
  const gameAudio = () => Module.SDL2 && Module.SDL2.audioContext;
  document.addEventListener('visibilitychange', () => {
    const audio = gameAudio();
    if (!audio) return;
    if (document.hidden) audio.suspend();
    else audio.resume();
  });
  // The browser lets sound start only in answer to the player. SDL asks once, at the first
  // touchstart, key or mouse press; a finger's touchstart does not count as an answer (its
  // touchend does) and SDL's touches send no mouse presses, so on a phone the game would stay
  // silent. Every press and release of a visible page asks again while the sound is suspended.
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown']) {
    document.addEventListener(type, () => {
      const audio = gameAudio();
      if (audio && audio.state === 'suspended' && !document.hidden) audio.resume();
    }, true);
  }

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(err => console.warn('tinyband: no offline play: ' + err));
  }
})();
