/*
 * Makes sounds from arithmetic alone: the small generators (Pluck, Pad, Thump, Noise, Glide) each
 * add their samples into a shared float Buffer, and Quantise turns the finished mix into 16-bit
 * stereo. SynthesiseCue and SynthesiseClip choose which generators run and with what numbers.
 * Nothing is kept between calls and the noise seeds are fixed, so the same name or cue at the same
 * rate gives the same wave. Since Quantise rescales the whole mix, a gain only sets how loud a
 * part is against the others in its sound.
 */
#include "audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace gloamrest::desktop {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Two float channels while the sound is built; quantised at the end.
struct Buffer {
  // The members initialise in declaration order, so frames must stay declared before left and
  // right, which take their size from it. At 44100 frames per second, 0.25 s gives 11025 frames.
  Buffer(int rate, float seconds)
      : rate(rate), frames(static_cast<std::size_t>(seconds * static_cast<float>(rate))), left(frames), right(frames) {}
  // Adds to what is there, so layers mix, and drops frames past the end, so a generator may
  // overrun the buffer. A pan of 0.3 sends 0.7 of the value left and 0.3 right.
  void Add(std::size_t frame, float value, float pan) {  // pan: 0 left .. 1 right
    if (frame >= frames) return;
    left[frame] += value * (1 - pan);
    right[frame] += value * pan;
  }
  int rate;
  std::size_t frames;
  std::vector<float> left, right;
};

// Equal temperament around note 69 at 440 Hz: 12 notes up doubles the frequency, so 81 gives 880
// and 57 gives 220.
float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69) / 12); }

// A plucked note: a triangle-ish tone that dies away.
void Pluck(Buffer& b, float at, float length, float freq, float gain, float pan) {
  const auto start = static_cast<std::size_t>(at * static_cast<float>(b.rate));
  const auto count = static_cast<std::size_t>(length * static_cast<float>(b.rate));
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(b.rate);
    // Three factors: the decay, a rise over the first 5 ms, and a fall over the last 20 ms. The
    // two ramps bring both ends to about zero, which avoids a click.
    const float env = std::exp(-t * 6) * std::min(1.0f, t * 200) * std::min(1.0f, (length - t) * 50);
    const float phase = kTau * freq * t;
    b.Add(start + i, gain * env * (std::sin(phase) + 0.3f * std::sin(2 * phase) + 0.1f * std::sin(3 * phase)), pan);
  }
}

// A held chord that swells in and fades out within its span, so the loop joins without a click.
void Pad(Buffer& b, float at, float length, const std::array<float, 3>& notes, float gain) {
  const auto start = static_cast<std::size_t>(at * static_cast<float>(b.rate));
  const auto count = static_cast<std::size_t>(length * static_cast<float>(b.rate));
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(b.rate);
    const float env = std::min({1.0f, t / 0.4f, (length - t) / 0.4f});
    float v = 0;
    for (std::size_t k = 0; k < notes.size(); ++k) {
      const float f = Midi(notes[k]);
      // The second sine runs 0.3% sharp, so the pair drifts in and out of step and the chord
      // shimmers. Adding k gives each note a different starting phase.
      v += std::sin(kTau * f * t) + 0.5f * std::sin(kTau * f * 1.003f * t + static_cast<float>(k));
    }
    b.Add(start + i, gain * env * v, 0.4f);
  }
}

// A low drum: a sine that drops in pitch and dies fast.
void Thump(Buffer& b, float at, float gain) {
  const auto start = static_cast<std::size_t>(at * static_cast<float>(b.rate));
  const auto count = static_cast<std::size_t>(0.35f * static_cast<float>(b.rate));
  float phase = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(b.rate);
    // The phase is summed step by step because the pitch changes, from 105 Hz down towards 45;
    // multiplying the current pitch by t would bend it wrongly.
    phase += kTau * (45 + 60 * std::exp(-t * 25)) / static_cast<float>(b.rate);
    b.Add(start + i, gain * std::exp(-t * 9) * std::sin(phase), 0.5f);
  }
}

// Scales so that the loudest sample of either channel lands at `peak` of full range: 0.3 gives
// about 9830. One scale serves both channels, which keeps the panning. The tiny starting value of
// `loudest` avoids a division by zero on silence.
Wave Quantise(const Buffer& b, float peak) {
  float loudest = 1e-6f;
  for (std::size_t i = 0; i < b.frames; ++i) loudest = std::max({loudest, std::abs(b.left[i]), std::abs(b.right[i])});
  const float scale = peak * 32767 / loudest;
  Wave w;
  w.seconds = static_cast<float>(b.frames) / static_cast<float>(b.rate);
  w.samples.resize(b.frames * 2);
  for (std::size_t i = 0; i < b.frames; ++i) {
    w.samples[2 * i] = static_cast<std::int16_t>(std::lround(b.left[i] * scale));
    w.samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(b.right[i] * scale));
  }
  return w;
}

struct Track {
  float root;                 // midi note of the key
  float bpm;
  std::array<float, 4> bars;  // the chord root of each bar, in semitones from the key
  bool minor;
  bool drums;
};

// Four bars: a pad chord per bar, a bass note per beat, an arpeggio in eighths.
Wave Music(const Track& track, int rate) {
  // The buffer holds 16 beats, four bars of four. At 120 bpm a beat is 0.5 s and the loop 8 s.
  const float beat = 60 / track.bpm;
  Buffer b(rate, 16 * beat);
  const float third = track.minor ? 3 : 4;
  for (int bar = 0; bar < 4; ++bar) {
    const float chord = track.root + track.bars[static_cast<std::size_t>(bar)];
    const float barAt = static_cast<float>(bar) * 4 * beat;
    Pad(b, barAt, 4 * beat, {chord, chord + third, chord + 7}, 0.08f);
    // Semitones above the chord root raised by an octave. In a minor key the third is 3, so the
    // run is 0, 7, 12, 15, 7, 12, 19, 15. Odd eighths lean right and even ones left.
    const std::array<float, 8> arpeggio{0, 7, 12, third + 12, 7, 12, 19, third + 12};
    for (int e = 0; e < 8; ++e)
      Pluck(b, barAt + static_cast<float>(e) * beat / 2, beat / 2, Midi(chord + 12 + arpeggio[static_cast<std::size_t>(e)]),
            0.12f, e % 2 ? 0.7f : 0.3f);
    for (int q = 0; q < 4; ++q) {
      Pluck(b, barAt + static_cast<float>(q) * beat, beat, Midi(chord - 12), 0.25f, 0.5f);
      // Drums fall on the first and third beats of the bar.
      if (track.drums && q % 2 == 0) Thump(b, barAt + static_cast<float>(q) * beat, 0.5f);
    }
  }
  return Quantise(b, 0.3f);
}

// A low, wavering moan that glides down, then a breath of quiet before it repeats.
Wave Groan(int rate) {
  Buffer b(rate, 2.0f);
  // Only 1.4 s of the 2 s buffer is filled; the remaining 0.6 s is the quiet before a repeat.
  const auto voiced = static_cast<std::size_t>(1.4f * static_cast<float>(rate));
  float phase = 0, low = 0;
  unsigned noise = 12345;
  for (std::size_t i = 0; i < voiced; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    // Glides from 95 Hz to 60 Hz at 1.4 s, with a 4% wobble 5.5 times a second.
    const float freq = (95 - 25 * t) * (1 + 0.04f * std::sin(kTau * 5.5f * t));
    phase += freq / static_cast<float>(rate);
    // The phase counts whole cycles here, not radians, and is wrapped into 0..1 so that the
    // sawtooth below can be read straight from it.
    phase -= std::floor(phase);
    // Unsigned overflow wraps by definition, and the generator relies on it. The top 24 bits,
    // divided by 8388608 and less 1, give noise from -1 to just under 1.
    noise = noise * 1664525u + 1013904223u;
    const float saw = 2 * phase - 1 + 0.15f * (static_cast<float>(noise >> 8) / 8388608.0f - 1);
    low += 0.08f * (saw - low);  // muffled, as through a throat
    const float env = std::min({1.0f, t / 0.15f, (1.4f - t) / 0.5f});
    b.Add(i, env * low, 0.5f);
  }
  return Quantise(b, 0.25f);
}

// Two bright notes, their pitch taken from the clip's name, so unlike clips sound unlike.
Wave Chime(std::string_view name, int rate) {
  unsigned hash = 2166136261u;
  // The cast makes the hash the same whether char is signed or not.
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // The first note falls in 72..83, and another bit of the hash picks the interval. A hash of 28
  // gives 28 % 12 = 4, so note 76, and has the 16 bit set, so the second note is 7 higher, 83.
  const float first = 72 + static_cast<float>(hash % 12);
  Buffer b(rate, 0.4f);
  Pluck(b, 0, 0.3f, Midi(first), 0.5f, 0.45f);
  Pluck(b, 0.08f, 0.3f, Midi(first + (hash & 16 ? 7 : 5)), 0.4f, 0.55f);
  return Quantise(b, 0.3f);
}

// White noise through a one-pole low-pass whose cut-off follows `cutoff(t)`,
// shaped by `env(t)`.
template <class Cutoff, class Envelope>
void Noise(Buffer& b, float at, float length, Cutoff cutoff, Envelope env, float gain, float pan) {
  const auto start = static_cast<std::size_t>(at * static_cast<float>(b.rate));
  const auto count = static_cast<std::size_t>(length * static_cast<float>(b.rate));
  unsigned state = 22222;
  float low = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(b.rate);
    state = state * 1664525u + 1013904223u;
    const float white = static_cast<float>(state >> 8) / 8388608.0f - 1;
    // The share of the gap to the new sample that the filter closes per frame. A 900 Hz cut-off at
    // 44100 gives about 0.13; the clamp at 1 keeps a high cut-off or low rate from overshooting.
    const float k = std::clamp(kTau * cutoff(t) / static_cast<float>(b.rate), 0.0f, 1.0f);
    low += k * (white - low);
    b.Add(start + i, gain * env(t) * low, pan);
  }
}

// A tone gliding from `from` to `to` Hz, dying at `decay` per second.
void Glide(Buffer& b, float at, float length, float from, float to, float decay, float gain, float pan) {
  const auto start = static_cast<std::size_t>(at * static_cast<float>(b.rate));
  const auto count = static_cast<std::size_t>(length * static_cast<float>(b.rate));
  float phase = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(b.rate);
    const float f = from + (to - from) * (t / length);
    phase += kTau * f / static_cast<float>(b.rate);
    // Rises over 2.5 ms and falls over the last 12.5 ms, around the decay, so neither end clicks.
    const float env = std::exp(-t * decay) * std::min(1.0f, t * 400) * std::min(1.0f, (length - t) * 80);
    b.Add(start + i, gain * env * std::sin(phase), pan);
  }
}

}  // namespace

Wave SynthesiseCue(SoundCue cue, int rate) {
  switch (cue) {
    case SoundCue::Swipe: {
      Buffer b(rate, 0.25f);
      // Half a sine over the 0.25 s drives both cut-off and loudness: zero volume at the ends, and
      // the peak at 0.125 s, where the cut-off reaches 5600 Hz.
      Noise(b, 0, 0.25f, [](float t) { return 600 + 5000 * std::sin(t / 0.25f * kTau / 2); },
            [](float t) { return std::sin(t / 0.25f * kTau / 2); }, 1.0f, 0.5f);
      return Quantise(b, 0.35f);
    }
    case SoundCue::Knock: {
      Buffer b(rate, 0.25f);
      Thump(b, 0, 1.0f);
      Noise(b, 0, 0.05f, [](float) { return 2500.0f; }, [](float t) { return std::exp(-t * 80); }, 0.6f, 0.5f);
      return Quantise(b, 0.45f);
    }
    case SoundCue::Kill: {
      Buffer b(rate, 0.4f);
      Noise(b, 0, 0.3f, [](float t) { return 3000 * std::exp(-t * 8); }, [](float t) { return std::exp(-t * 10); }, 1.0f,
            0.5f);
      Glide(b, 0, 0.4f, 420, 110, 7, 0.6f, 0.5f);
      return Quantise(b, 0.4f);
    }
    case SoundCue::HitTaken: {
      Buffer b(rate, 0.3f);
      Glide(b, 0, 0.3f, 90, 55, 9, 1.0f, 0.5f);
      Noise(b, 0, 0.12f, [](float) { return 900.0f; }, [](float t) { return std::exp(-t * 30); }, 0.8f, 0.5f);
      return Quantise(b, 0.45f);
    }
    case SoundCue::BossTap: {
      Buffer b(rate, 0.15f);
      Glide(b, 0, 0.15f, 880, 820, 35, 0.7f, 0.5f);
      Glide(b, 0, 0.15f, 1390, 1300, 45, 0.4f, 0.5f);
      return Quantise(b, 0.35f);
    }
    case SoundCue::Coin: {
      Buffer b(rate, 0.4f);
      Pluck(b, 0, 0.12f, Midi(83), 0.5f, 0.5f);
      // Starts before the first note has ended, five semitones higher, and finishes at 0.38 s,
      // inside the 0.4 s buffer.
      Pluck(b, 0.08f, 0.3f, Midi(88), 0.5f, 0.5f);
      return Quantise(b, 0.35f);
    }
    case SoundCue::Pickup: {
      Buffer b(rate, 0.45f);
      Pluck(b, 0, 0.2f, Midi(72), 0.4f, 0.45f);
      Pluck(b, 0.07f, 0.2f, Midi(76), 0.4f, 0.5f);
      Pluck(b, 0.14f, 0.3f, Midi(79), 0.4f, 0.55f);
      return Quantise(b, 0.3f);
    }
  }
  // Reached only by a value that is none of the cases above; the wave then has no samples.
  return {};
}

Wave SynthesiseClip(std::string_view clipName, int rate) {
  if (clipName == "menuMusic1") return Music({57, 92, {0, 8, 3, 10}, true, false}, rate);
  if (clipName == "menuMusic2") return Music({60, 104, {0, 5, 9, 7}, false, false}, rate);
  if (clipName == "menuMusic3") return Music({53, 80, {0, 3, 8, 7}, true, false}, rate);
  if (clipName == "levelTheme") return Music({45, 120, {0, 0, 1, 7}, true, true}, rate);
  if (clipName == "zombieGroan") return Groan(rate);
  return Chime(clipName, rate);
}

}  // namespace gloamrest::desktop
