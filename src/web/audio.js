// The page's sound through Web Audio: one context, made on the first touch
// (browsers let a page sound only after a gesture); a buffer per sound the
// game made, filled once from the wasm's samples; a gain node per channel;
// and a buffer source per sound started, the only node made after that.
// PageAudio.cpp decides what plays and how loud (the window's rules); this
// file only plays it.
'use strict';

window.gloamrestAudio = (function () {
  let context = null;
  const buffers = [];  // by sound
  const names = [];    // by sound, for the test hook
  const starts = [];   // by sound: how often it was started, for the test hook
  // By channel, made once when the sound opens.
  let gains = [], sources = [], soundOf = null, levelOf = null, startedAt = null;

  return Object.freeze({
    // From a gesture's handler (a touch's start and end, a click): makes the
    // context, or resumes it where the browser held it until a gesture.
    begin() {
      // Not before the browser counts the gesture (a touch counts at its end):
      // a context made earlier would only be held.
      if (navigator.userActivation && !navigator.userActivation.isActive) return;
      if (!context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        try {
          context = new Context();
        } catch (error) {
          console.error('The page runs silent: ' + error.message);
          return;
        }
      }
      if (context.state === 'suspended') context.resume().catch(() => {});
    },

    // Frames per second once the context runs; 0 until then.
    rate: () => (context && context.state === 'running' ? context.sampleRate : 0),

    open(channels) {
      gains = new Array(channels);
      sources = new Array(channels).fill(null);
      soundOf = new Int32Array(channels).fill(-1);
      levelOf = new Float32Array(channels);
      startedAt = new Float64Array(channels);
      for (let c = 0; c < channels; ++c) {
        gains[c] = context.createGain();
        gains[c].connect(context.destination);
      }
    },

    // `frames` stereo frames of 16-bit samples, interleaved, from heap[at].
    ready(sound, name, heap, at, frames) {
      try {
        const buffer = context.createBuffer(2, frames, context.sampleRate);
        const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
        for (let i = 0, s = at; i < frames; ++i, s += 2) {
          left[i] = heap[s] / 32768;
          right[i] = heap[s + 1] / 32768;
        }
        buffers[sound] = buffer;
        names[sound] = name;
        starts[sound] = 0;
        return true;
      } catch (error) {  // no frames, or no memory for them
        console.error(`The sound "${name}" cannot be played: ${error.message}`);
        return false;
      }
    },

    start(channel, sound, repeat, gain) {
      const buffer = buffers[sound];
      if (!buffer) return false;
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.loop = repeat;
      const level = gains[channel].gain;
      level.cancelScheduledValues(0);
      level.value = gain;
      levelOf[channel] = gain;
      source.connect(gains[channel]);
      source.start();
      sources[channel] = source;
      soundOf[channel] = sound;
      startedAt[channel] = context.currentTime;
      ++starts[sound];
      return true;
    },

    stop(channel) {
      const source = sources[channel];
      if (!source) return;
      source.stop();
      source.disconnect();
      sources[channel] = null;
      soundOf[channel] = -1;
    },

    gain(channel, gain) {
      levelOf[channel] = gain;
      // A short glide, so that a volume change does not click.
      gains[channel].gain.setTargetAtTime(gain, context.currentTime, 0.015);
    },

    // For window.gloamrest.sounds(): what is heard now (by channel: the
    // sound's name, whether it loops, its gain, its length) and how often
    // each sound was started. Read-only.
    report() {
      const playing = [];
      for (let c = 0; c < sources.length; ++c) {
        const source = sources[c];
        if (!source || (!source.loop && context.currentTime >= startedAt[c] + source.buffer.duration)) continue;
        playing.push({channel: c, name: names[soundOf[c]], loop: source.loop, gain: levelOf[c],
                      seconds: source.buffer.duration});
      }
      const started = {};
      names.forEach((name, sound) => { started[name] = (started[name] || 0) + starts[sound]; });
      return {context: context ? context.state : 'none', rate: context ? context.sampleRate : 0, playing, started};
    },
  });
})();
