// The page's side of the game: steps the engine once per animation frame,
// turns pointer (touch) and motion events into the engine's input, plays its
// sound notices through Web Audio after the first touch, and hands each frame
// to drawFrame, the one function that paints. Per frame it allocates nothing.
'use strict';

(function () {
  const REFERENCE_WIDTH = 1920;
  const REFERENCE_HEIGHT = 1080;
  const canvas = document.getElementById('game');
  const paint = canvas.getContext('2d');
  const status = document.getElementById('status');

  // The frame description the engine hands over, kept in one object.
  const frame = {scene: -1, score: 0, health: 1, kills: 0, width: REFERENCE_WIDTH, height: REFERENCE_HEIGHT};

  // The drawing seam: everything on screen comes from `f`. For now a plain
  // picture of the frame's facts; the window's frame description comes here.
  function drawFrame(f) {
    paint.fillStyle = f.scene === 0 ? '#10141c' : '#1d2a1d';
    paint.fillRect(0, 0, f.width, f.height);
    paint.fillStyle = '#e8e4d8';
    paint.font = '48px sans-serif';
    paint.fillText(f.scene === 0 ? 'Gloamrest' : 'score ' + f.score + '   kills ' + f.kills, 60, 90);
    if (f.scene !== 0) {
      paint.fillStyle = '#5a1a14';
      paint.fillRect(60, 120, 600, 24);
      paint.fillStyle = '#4fc25a';
      paint.fillRect(60, 120, 600 * Math.max(0, Math.min(1, f.health)), 24);
    }
  }

  let api = null;
  let firstFrameMarked = false;

  // --- input: pointers (touch, pen or mouse) become fingers ----------------
  const fingers = new Map();  // pointerId -> finger number
  function fingerFor(pointerId) {
    let finger = fingers.get(pointerId);
    if (finger !== undefined) return finger;
    for (finger = 0; [...fingers.values()].includes(finger); ++finger) {}
    fingers.set(pointerId, finger);
    return finger;
  }
  function toEngine(event) {
    const box = canvas.getBoundingClientRect();
    return [(event.clientX - box.left) * REFERENCE_WIDTH / box.width,
            REFERENCE_HEIGHT - (event.clientY - box.top) * REFERENCE_HEIGHT / box.height];
  }
  function onPointer(phase) {
    return (event) => {
      event.preventDefault();
      if (!api) return;
      if (phase === 0) {
        gloamrestAudio.begin();
        canvas.setPointerCapture(event.pointerId);
      } else if (!fingers.has(event.pointerId)) {
        return;  // a mouse moving with no button down
      }
      // A touch's end is what lets a page sound, on browsers that wait for it.
      if (phase === 2) gloamrestAudio.begin();
      const [x, y] = toEngine(event);
      api.touch(phase, fingerFor(event.pointerId), x, y);
      if (phase === 2) fingers.delete(event.pointerId);
    };
  }
  canvas.addEventListener('pointerdown', onPointer(0));
  canvas.addEventListener('pointermove', onPointer(1));
  canvas.addEventListener('pointerup', onPointer(2));
  canvas.addEventListener('pointercancel', onPointer(2));

  // --- the phone's motion, after the gyro button ---------------------------
  const DEG = Math.PI / 180;
  const rate = new Float32Array(3);
  function onOrientation(e) {
    if (!api || e.alpha === null) return;
    // The device's attitude from its z-x'-y'' angles, as a quaternion.
    const x = (e.beta || 0) * DEG / 2, y = (e.gamma || 0) * DEG / 2, z = (e.alpha || 0) * DEG / 2;
    const cx = Math.cos(x), sx = Math.sin(x), cy = Math.cos(y), sy = Math.sin(y), cz = Math.cos(z), sz = Math.sin(z);
    api.motion(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz + sx * sy * cz,
               cx * cy * cz - sx * sy * sz, rate[0], rate[1], rate[2]);
  }
  function onMotion(e) {
    const r = e.rotationRate;
    if (!r) return;
    rate[0] = (r.beta || 0) * DEG;
    rate[1] = (r.gamma || 0) * DEG;
    rate[2] = (r.alpha || 0) * DEG;
  }
  const gyroButton = document.getElementById('gyro');
  gyroButton.addEventListener('click', async () => {
    gloamrestAudio.begin();
    try {
      // Phones that ask first (iOS) need the prompt from the tap itself.
      for (const kind of [window.DeviceOrientationEvent, window.DeviceMotionEvent])
        if (kind && typeof kind.requestPermission === 'function' && await kind.requestPermission() !== 'granted')
          throw new Error('motion was not allowed');
      window.addEventListener('deviceorientation', onOrientation);
      window.addEventListener('devicemotion', onMotion);
      gyroButton.textContent = 'gyro on';
      gyroButton.disabled = true;
    } catch (error) {
      status.textContent = 'The gyro stays off: ' + error.message;
    }
  });

  document.getElementById('fullscreen').addEventListener('click', () => {
    const root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) root.requestFullscreen().catch(() => {});
    else if (document.exitFullscreen) document.exitFullscreen().catch(() => {});
  });

  // --- the frame loop -------------------------------------------------------
  let last = 0;
  function tick(now) {
    const seconds = last ? Math.min(0.1, (now - last) / 1000) : 1 / 60;
    last = now;
    api.step(seconds);
    requestAnimationFrame(tick);
  }

  window.Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    gloamrestFrameReady(scene, score, health, kills, width, height) {
      frame.scene = scene;
      frame.score = score;
      frame.health = health;
      frame.kills = kills;
      frame.width = width;
      frame.height = height;
      drawFrame(frame);
      if (!firstFrameMarked) {
        firstFrameMarked = true;
        performance.mark('gloamrest-first-frame');  // the time to the first menu frame
      }
    },
    onRuntimeInitialized() {
      const start = Module.cwrap('gloam_page_start', 'string', []);
      api = {
        step: Module.cwrap('gloam_page_step', null, ['number']),
        touch: Module.cwrap('gloam_page_touch', null, ['number', 'number', 'number', 'number']),
        motion: Module.cwrap('gloam_page_motion', null, Array(7).fill('number')),
        state: Module.cwrap('gloam_page_state', 'string', []),
        widget: Module.cwrap('gloam_page_widget', 'string', ['string']),
        walkers: Module.cwrap('gloam_page_walkers', 'string', []),
      };
      const problem = start();
      if (problem) {
        status.textContent = 'The game cannot start: ' + problem;
        api = null;
        return;
      }
      status.textContent = '';
      // The test hook: what the game says, never a way to change it.
      const toPage = (x, y) => {
        const box = canvas.getBoundingClientRect();
        return {x: box.left + x * box.width / REFERENCE_WIDTH, y: box.top + (REFERENCE_HEIGHT - y) * box.height / REFERENCE_HEIGHT};
      };
      window.gloamrest = Object.freeze({
        state: () => JSON.parse(api.state()),
        // The plain zombies on screen, not yet knocked, in the page's CSS pixels.
        walkers: () => JSON.parse(api.walkers()).map((p) => toPage(p.x, p.y)),
        // What is heard: the context's state, each playing voice, how often each sound started.
        sounds: () => gloamrestAudio.report(),
        // A widget's box in the page's CSS pixels, to tap it as a player would.
        widget(path) {
          const area = JSON.parse(api.widget(path));
          if (area.width === undefined) return null;
          const box = canvas.getBoundingClientRect();
          const sx = box.width / REFERENCE_WIDTH, sy = box.height / REFERENCE_HEIGHT;
          return {x: box.left + area.x * sx, y: box.top + (REFERENCE_HEIGHT - area.y - area.height) * sy,
                  width: area.width * sx, height: area.height * sy, shown: area.shown};
        },
      });
      requestAnimationFrame(tick);
    },
  };
})();
