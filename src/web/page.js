// The page's side of the game: steps the engine once per animation frame,
// turns pointer (touch) and motion events into the engine's input, plays its
// sound notices through Web Audio after the first touch, and paints the frame
// the engine's host describes (the window's own frame description) with
// WebGL. Per frame it allocates nothing: the frame is read from wasm memory
// through views remade only when that memory grows, and text lines are
// textures made once per line.
'use strict';

(function () {
  const FONT = '"Gloamrest Sans"';  // the window's DejaVu Sans Bold, served beside the page
  const canvas = document.getElementById('game');
  const status = document.getElementById('status');

  // --- painting: the frame description with WebGL ---------------------------
  const gl = canvas.getContext('webgl2', {alpha: false, antialias: false, depth: false, stencil: false}) ||
             canvas.getContext('webgl', {alpha: false, antialias: false, depth: false, stencil: false});
  const webgl2 = typeof WebGL2RenderingContext !== 'undefined' && gl instanceof WebGL2RenderingContext;

  function program(vertex, fragment, attributes) {
    const p = gl.createProgram();
    for (const [source, type] of [[vertex, gl.VERTEX_SHADER], [fragment, gl.FRAGMENT_SHADER]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      gl.attachShader(p, shader);
    }
    attributes.forEach((name, i) => gl.bindAttribLocation(p, i, name));
    gl.linkProgram(p);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(p));
    return p;
  }
  // Screen pixels (top left origin) to clip space.
  const TO_CLIP = 'vec4 clip(vec2 p) { return vec4(p.x / uScreen.x * 2.0 - 1.0, 1.0 - p.y / uScreen.y * 2.0, 0.0, 1.0); }';
  let shapes = null, texts = null;  // the two programs and their uniforms
  const vertexBuffer = gl && gl.createBuffer();
  const cornerBuffer = gl && gl.createBuffer();
  let vertexCapacity = 0;
  if (gl) {
    const p = program('attribute vec2 aPos; attribute vec4 aColour; uniform vec2 uScreen; varying vec4 vColour;' +
                      TO_CLIP + 'void main() { vColour = aColour; gl_Position = clip(aPos); }',
                      'precision mediump float; varying vec4 vColour; void main() { gl_FragColor = vColour; }',
                      ['aPos', 'aColour']);
    shapes = {program: p, screen: gl.getUniformLocation(p, 'uScreen')};
    const t = program('attribute vec2 aPos; uniform vec2 uScreen; uniform vec4 uRect; varying vec2 vUv;' + TO_CLIP +
                      'void main() { vUv = aPos; gl_Position = clip(uRect.xy + aPos * uRect.zw); }',
                      'precision mediump float; uniform sampler2D uTexture; uniform vec4 uTint; varying vec2 vUv;' +
                      'void main() { gl_FragColor = texture2D(uTexture, vUv) * uTint; }',
                      ['aPos']);
    texts = {program: t, screen: gl.getUniformLocation(t, 'uScreen'), rect: gl.getUniformLocation(t, 'uRect'),
             tint: gl.getUniformLocation(t, 'uTint')};
    gl.bindBuffer(gl.ARRAY_BUFFER, cornerBuffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enable(gl.BLEND);
    // As SDL's blend mode: colour over, alpha accumulated.
    gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.disable(gl.DEPTH_TEST);
  }

  // Text lines: rendered once on an offscreen 2D canvas in the line's colour,
  // kept as textures by the id the host gives them, let go when it says so.
  const scratch = document.createElement('canvas');
  const ink = scratch.getContext('2d');
  const lineTexture = [], lineWidth = [], lineHeight = [];
  function setFont(size) { ink.font = size + 'px ' + FONT; }
  function measure(text, size) {
    setFont(size);
    return ink.measureText(text).width;
  }
  function lineSkip(size) {
    setFont(size);
    const m = ink.measureText('Hg');
    return Math.ceil(m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
  }
  // Greedy word wrap at `wrap` pixels, as SDL_ttf wraps; a word wider than that stands alone.
  function wrapLines(text, wrap) {
    const lines = [];
    for (const paragraph of text.split('\n')) {
      let line = '';
      for (const word of paragraph.split(' ')) {
        const tried = line ? line + ' ' + word : word;
        if (line && ink.measureText(tried).width > wrap) {
          lines.push(line);
          line = word;
        } else {
          line = tried;
        }
      }
      lines.push(line);
    }
    return lines;
  }
  function newLine(id, text, size, r, g, b, wrap) {
    setFont(size);
    const m = ink.measureText('Hg');
    // Whole pixels as SDL_ttf rounds them: the ascent and the full height each rounded up.
    const ascent = Math.ceil(m.fontBoundingBoxAscent);
    const height = Math.ceil(m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
    const lines = wrap > 0 ? wrapLines(text, wrap) : [text];
    const widths = lines.map((l) => Math.ceil(ink.measureText(l).width));
    const width = Math.max(1, ...widths);
    scratch.width = width;
    scratch.height = height * lines.length;
    setFont(size);  // a resized canvas forgets its state
    ink.fillStyle = `rgb(${r},${g},${b})`;
    ink.textBaseline = 'alphabetic';
    lines.forEach((l, i) => ink.fillText(l, (width - widths[i]) / 2, i * height + ascent));
    if (!gl) return;
    const texture = lineTexture[id] || gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, scratch);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    lineTexture[id] = texture;
    lineWidth[id] = width;
    lineHeight[id] = scratch.height;
  }
  function dropLine(id) {
    if (gl && lineTexture[id]) gl.deleteTexture(lineTexture[id]);
    lineTexture[id] = null;
  }

  // Views over wasm memory, remade only when it grows (a new buffer).
  let heapBuffer = null, heapU8 = null, heapI32 = null, heapF32 = null;
  let using = 0;  // 1 shapes, 2 texts: the program bound now
  let frameWidth = 1;
  function useShapes(width, height) {
    gl.useProgram(shapes.program);
    gl.uniform2f(shapes.screen, width, height);
    gl.bindBuffer(gl.ARRAY_BUFFER, vertexBuffer);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 12, 0);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 4, gl.UNSIGNED_BYTE, true, 12, 8);
    using = 1;
  }
  function useTexts(width, height) {
    gl.useProgram(texts.program);
    gl.uniform2f(texts.screen, width, height);
    gl.bindBuffer(gl.ARRAY_BUFFER, cornerBuffer);
    gl.disableVertexAttribArray(1);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 8, 0);
    using = 2;
  }
  // Clips to a box given in screen pixels, top left origin.
  function clipTo(x, y, w, h, height) {
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(x, height - (y + h), Math.max(0, w), Math.max(0, h));
  }
  // One text run: 8 fields of 32 bits at byte `at` (line, x, y, w, h, rgba, flags).
  function drawText(at, height) {
    const q = at >> 2;
    const line = heapI32[q], flags = heapI32[q + 6];
    if (line < 0 && !(flags & 2)) return;
    const x = heapF32[q + 1], y = heapF32[q + 2], w = heapF32[q + 3], h = heapF32[q + 4];
    const r = heapU8[at + 20], g = heapU8[at + 21], b = heapU8[at + 22], a = heapU8[at + 23];
    let textX = x, textWidth = 0;
    if (line >= 0 && lineTexture[line]) {
      textWidth = lineWidth[line];
      const textHeight = lineHeight[line];
      textX = flags & 1 ? x : x + (w - textWidth) / 2;
      const textY = y + (h - textHeight) / 2;
      // What still does not fit is cut at the box, rather than drawn over its neighbours.
      clipTo(Math.trunc(x) - 2, Math.trunc(y) - 2, Math.trunc(w) + 4, Math.trunc(h) + 4, height);
      if (using !== 2) useTexts(frameWidth, height);
      gl.bindTexture(gl.TEXTURE_2D, lineTexture[line]);
      if (flags & 4) {  // a dark shadow keeps light text readable on any background
        const off = Math.max(1, textHeight / 18);
        gl.uniform4f(texts.tint, 0, 0, 0, Math.floor(a * 0.6) / 255);
        gl.uniform4f(texts.rect, textX + off, textY + off, textWidth, textHeight);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      }
      gl.uniform4f(texts.tint, 1, 1, 1, a / 255);
      gl.uniform4f(texts.rect, textX, textY, textWidth, textHeight);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      gl.disable(gl.SCISSOR_TEST);
    }
    if (flags & 2) {  // an input field's caret
      clipTo(Math.round(textX + textWidth + 2), Math.round(y + h * 0.2), Math.round(Math.max(2, h / 20)),
             Math.round(h * 0.6), height);
      gl.clearColor(r / 255, g / 255, b / 255, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.disable(gl.SCISSOR_TEST);
    }
  }
  // The frame: `vertexCount` vertices of 12 bytes at `vertices` (x, y floats,
  // r, g, b, a bytes), `batchCount` batches of (kind, first, count) at
  // `batches` (kind 0 triangles, 1 a text run), the text runs at `runs`.
  function paint(heap, vertices, vertexCount, batches, batchCount, runs, width, height) {
    if (!gl) return;
    if (heap.buffer !== heapBuffer) {
      heapBuffer = heap.buffer;
      heapU8 = heap;
      heapI32 = new Int32Array(heapBuffer);
      heapF32 = new Float32Array(heapBuffer);
    }
    frameWidth = width;
    gl.viewport(0, 0, width, height);
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    // All of the frame's vertices in one upload; each triangle batch draws its range.
    const bytes = vertexCount * 12;
    gl.bindBuffer(gl.ARRAY_BUFFER, vertexBuffer);
    if (bytes > vertexCapacity) {
      vertexCapacity = Math.max(bytes, vertexCapacity * 2, 65536);
      gl.bufferData(gl.ARRAY_BUFFER, vertexCapacity, gl.DYNAMIC_DRAW);
    }
    if (bytes > 0) {
      if (webgl2) gl.bufferSubData(gl.ARRAY_BUFFER, 0, heapU8, vertices, bytes);
      else gl.bufferSubData(gl.ARRAY_BUFFER, 0, heapU8.subarray(vertices, vertices + bytes));
    }
    using = 0;
    for (let i = 0, b = batches >> 2; i < batchCount; ++i, b += 3) {
      if (heapI32[b] === 0) {
        if (using !== 1) useShapes(width, height);
        gl.drawArrays(gl.TRIANGLES, heapI32[b + 1], heapI32[b + 2]);
      } else {
        drawText(runs + heapI32[b + 1] * 32, height);
      }
    }
  }

  let api = null;
  let firstFrameMarked = false;

  // --- size: the backing store is the CSS size times the pixel ratio ---------
  let cssLeft = 0, cssTop = 0, scale = 1, resized = true;
  function fitCanvas() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(box.width * ratio)), height = Math.max(1, Math.round(box.height * ratio));
    cssLeft = box.left;
    cssTop = box.top;
    scale = box.width > 0 ? width / box.width : ratio;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    resized = false;
    return [width, height];
  }
  window.addEventListener('resize', () => { resized = true; });
  window.addEventListener('orientationchange', () => { resized = true; });

  // --- input: pointers (touch, pen or mouse) become fingers ----------------
  const fingers = new Map();  // pointerId -> finger number
  function fingerFor(pointerId) {
    let finger = fingers.get(pointerId);
    if (finger !== undefined) return finger;
    for (finger = 0; [...fingers.values()].includes(finger); ++finger) {}
    fingers.set(pointerId, finger);
    return finger;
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
      // CSS pixels of the canvas; the host scales them to the screen's pixels.
      api.touch(phase, fingerFor(event.pointerId), event.clientX - cssLeft, event.clientY - cssTop);
      if (phase === 2) {
        fingers.delete(event.pointerId);
        onGyroButton(event.clientX - cssLeft, event.clientY - cssTop);
      }
    };
  }
  canvas.addEventListener('pointerdown', onPointer(0));
  canvas.addEventListener('pointermove', onPointer(1));
  canvas.addEventListener('pointerup', onPointer(2));
  canvas.addEventListener('pointercancel', onPointer(2));

  // --- the phone's motion, after the game's gyro button ----------------------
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
  // The game's own gyro button starts the phone's motion: a tap released on it
  // where the frame draws it asks the permission phones need (iOS asks only
  // from a tap itself), then feeds attitude and rotation rate.
  const GYRO_BUTTON = 'Canvas/GyroButton';
  let motionAsked = false;
  function onGyroButton(cssX, cssY) {
    if (motionAsked) return;
    const area = JSON.parse(api.widget(GYRO_BUTTON));
    if (area.width === undefined || !area.shown) return;
    const x = cssX * scale, y = cssY * scale;
    if (x < area.x || y < area.y || x > area.x + area.width || y > area.y + area.height) return;
    motionAsked = true;
    enableMotion();
  }
  async function enableMotion() {
    try {
      for (const kind of [window.DeviceOrientationEvent, window.DeviceMotionEvent])
        if (kind && typeof kind.requestPermission === 'function' && await kind.requestPermission() !== 'granted')
          throw new Error('motion was not allowed');
      window.addEventListener('deviceorientation', onOrientation);
      window.addEventListener('devicemotion', onMotion);
    } catch (error) {
      motionAsked = false;  // the next tap on the button asks again
      status.textContent = 'The gyro stays off: ' + error.message;
    }
  }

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
    if (resized) {
      const [width, height] = fitCanvas();
      api.resize(width, height, scale);
    }
    api.step(seconds);
    if (!firstFrameMarked) {
      firstFrameMarked = true;
      performance.mark('gloamrest-first-frame');  // the time to the first menu frame
    }
    requestAnimationFrame(tick);
  }

  // The font first, so that the first frame measures and draws with it.
  const fontReady = (async () => {
    const face = new FontFace('Gloamrest Sans', 'url(DejaVuSans-Bold.woff2)');
    document.fonts.add(await face.load());
  })();
  const runtimeReady = new Promise((resolve) => {
    window.Module = {
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      gloamrestMeasure: measure,
      gloamrestLineSkip: lineSkip,
      gloamrestNewLine: newLine,
      gloamrestDropLine: dropLine,
      gloamrestPaint: paint,
      onRuntimeInitialized: resolve,
    };
  });

  async function start() {
    try {
      await fontReady;
    } catch (error) {
      status.textContent = 'The font did not load (' + error.message + '); texts use the browser\'s own.';
    }
    await runtimeReady;
    if (!gl) {
      status.textContent = 'The game cannot start: this browser has no WebGL.';
      return;
    }
    const start = Module.cwrap('gloam_page_start', 'string', ['number', 'number', 'number']);
    // Called every frame or every event: the wasm exports themselves, which allocate nothing
    // (cwrap and the loader's lazy wrappers build argument arrays per call).
    const raw = (name) => (Module.asm && Module.asm[name]) || Module['_' + name];
    api = {
      step: raw('gloam_page_step'),
      resize: raw('gloam_page_resize'),
      touch: raw('gloam_page_touch'),
      motion: raw('gloam_page_motion'),
      state: Module.cwrap('gloam_page_state', 'string', []),
      widget: Module.cwrap('gloam_page_widget', 'string', ['string']),
      walkers: Module.cwrap('gloam_page_walkers', 'string', []),
      layout: Module.cwrap('gloam_page_layout', 'string', []),
    };
    const [width, height] = fitCanvas();
    const problem = start(width, height, scale);
    if (problem) {
      status.textContent = 'The game cannot start: ' + problem;
      api = null;
      return;
    }
    status.textContent = '';
    // The test hook: what the game says and where a player sees things, never a way to change it.
    const toCss = (x, y) => ({x: cssLeft + x / scale, y: cssTop + y / scale});
    window.gloamrest = Object.freeze({
      state: () => JSON.parse(api.state()),
      // The plain zombies on screen, not yet knocked, where the frame draws them, in CSS pixels.
      walkers: () => JSON.parse(api.walkers()).map((p) => toCss(p.x, p.y)),
      // What is heard: the context's state, each playing voice, how often each sound started.
      sounds: () => gloamrestAudio.report(),
      // A widget's box as the frame draws it, in CSS pixels, to tap it as a player would; null when not drawn.
      widget(path) {
        const area = JSON.parse(api.widget(path));
        if (area.width === undefined) return null;
        const at = toCss(area.x, area.y);
        return {x: at.x, y: at.y, width: area.width / scale, height: area.height / scale, shown: area.shown,
                text: area.text};
      },
      // The frame's layout report, as the window writes it with --layout (screen pixels).
      layout: () => JSON.parse(api.layout()),
    });
    requestAnimationFrame(tick);
  }
  start();
})();
