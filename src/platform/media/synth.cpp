/*
 * Turns a JSON beat pattern into one loop of stereo sound. ParsePattern checks the JSON and
 * resolves keys, scales and degrees to MIDI notes, so the rendering half deals only with pitches,
 * steps and velocities. RenderPatternFloat then has RenderVoice make a mono voice for each pitch,
 * pans it, adds it to the loop with its tail wrapped round, and lowers the mix if it peaks too
 * high. ToPcm converts the result to 16-bit samples. Oscillator phases, filters and noise live
 * inside a single RenderVoice call, so the same pattern and sample rate give the same samples.
 */
#include "platform/media/synth.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numbers>

namespace tb {

namespace {

using Json = nlohmann::json;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct InstrumentInfo {
  Instrument instrument;
  const char* name;
  bool pitched;
  // Scientific octave number: 4 puts a C tonic on MIDI note 60. Unused for unpitched instruments.
  int octave;  // register of scale degree 1
  float pan;   // -1 left .. 1 right
};

// Rows must stay in the order of the Instrument enum, because Info() indexes the table by enum
// value. A new instrument needs its row at the matching place and a larger array size.
constexpr std::array<InstrumentInfo, 13> kInstruments{{
    {Instrument::Kick, "kick", false, 0, 0.0f},
    {Instrument::Snare, "snare", false, 0, -0.1f},
    {Instrument::Hihat, "hihat", false, 0, 0.3f},
    {Instrument::Clap, "clap", false, 0, -0.2f},
    {Instrument::Bass, "bass", true, 2, 0.0f},
    {Instrument::Lead, "lead", true, 5, 0.1f},
    {Instrument::Pluck, "pluck", true, 4, -0.15f},
    {Instrument::Pad, "pad", true, 4, 0.0f},
    {Instrument::Chords, "chords", true, 4, 0.0f},
    {Instrument::Ooh, "ooh", true, 4, 0.05f},
    {Instrument::Bell, "bell", true, 5, 0.2f},
    {Instrument::Boing, "boing", false, 0, -0.25f},
    {Instrument::Pop, "pop", false, 0, 0.25f},
}};

const InstrumentInfo& Info(Instrument i) { return kInstruments[static_cast<size_t>(i)]; }

// Being noreturn, it lets callers use a value straight after their check without an else branch.
[[noreturn]] void Bad(const std::filesystem::path& file, const std::string& path, const std::string& expected) {
  throw AssetError(file.string() + ": at " + path + ": expected " + expected);
}

// Returns semitones above C, or -1 for anything but a capital letter A to G with an optional # or
// b. Adding 12 before the modulo keeps flats from going negative: "Cb" is 0 - 1, which becomes 11,
// and "B#" is 12, which becomes 0.
int PitchClass(const std::string& key) {
  static const std::array<int, 7> kNatural{9, 11, 0, 2, 4, 5, 7};  // A..G
  if (key.empty() || key.size() > 2 || key[0] < 'A' || key[0] > 'G') return -1;
  int pc = kNatural[static_cast<size_t>(key[0] - 'A')];
  if (key.size() == 2) {
    if (key[1] == '#') pc += 1;
    else if (key[1] == 'b') pc -= 1;
    else return -1;
  }
  return (pc + 12) % 12;
}

// The result points to a static table, so it stays valid for the whole run; nullptr means an
// unknown name.
const std::vector<int>* ScaleSteps(const std::string& name) {
  static const std::vector<int> kMajor{0, 2, 4, 5, 7, 9, 11};
  static const std::vector<int> kMinor{0, 2, 3, 5, 7, 8, 10};
  static const std::vector<int> kPentatonic{0, 2, 4, 7, 9};
  if (name == "major") return &kMajor;
  if (name == "minor") return &kMinor;
  if (name == "pentatonic") return &kPentatonic;
  return nullptr;
}

// Degrees count from 1 and must not be lower, or the index would be negative. The octave rises
// after each full pass through the scale: in major with tonic 60, degree 10 has index 9, so 60 +
// 12 + scale[2] = 76. A pentatonic scale has five steps, so there degree 6 is already the octave.
int DegreeToMidi(int degree, int tonicMidi, const std::vector<int>& scale) {
  const int n = static_cast<int>(scale.size());
  const int index = degree - 1;
  return tonicMidi + 12 * (index / n) + scale[static_cast<size_t>(index % n)];
}

// Accepts floats without a fraction, so 4.0 counts as 4.
bool IsInteger(const Json& j) { return j.is_number_integer() || (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()); }

float ReadUnit(const Json& j, const std::filesystem::path& file, const std::string& path, const char* what) {
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  if (!j.is_number() || !(j.get<double>() >= 0.0 && j.get<double>() <= 1.0))
    Bad(file, path, std::string(what) + " from 0 to 1");
  return j.get<float>();
}

int ReadInt(const Json& j, const std::filesystem::path& file, const std::string& path, int lo, int hi,
            const std::string& what) {
  // The range is tested on the double, before the cast, so a huge number is reported instead of
  // overflowing int.
  if (!IsInteger(j) || j.get<double>() < lo || j.get<double>() > hi)
    Bad(file, path, what + " (a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ")");
  return static_cast<int>(j.get<double>());
}

// A tiny deterministic noise source: the same note always hisses the same way.
class Noise {
 public:
  // Xorshift can't leave state 0, so a zero seed is replaced by a fixed non-zero one.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dividing the 32-bit state by 2^31 gives 0 to 2, so the result lies between -1 and 1.
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole filter that serves as low-pass or high-pass. High() subtracts the low-passed signal and
// advances the same state as Low(), so use one instance per signal and call just one of the two
// per sample.
class OnePole {
 public:
  OnePole(double cutoff, int sampleRate) : a_(static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / sampleRate))) {}
  float Low(float x) { return y_ += a_ * (x - y_); }
  float High(float x) { return x - Low(x); }

 private:
  float a_;
  float y_ = 0.0f;
};

// Band-pass with 0 dB at its centre: the formants of the voice.
class Resonator {
 public:
  // The usual biquad coefficients divided by a0. The x1 coefficient is zero and the x2 one is -b0,
  // which is why only b0_ is stored and Run() has no x1_ term. A higher q gives a narrower band.
  Resonator(double centre, double q, int sampleRate) {
    const double w = kTwoPi * centre / sampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0_ = static_cast<float>(alpha / a0);
    a1_ = static_cast<float>(-2.0 * std::cos(w) / a0);
    a2_ = static_cast<float>((1.0 - alpha) / a0);
  }
  float Run(float x) {
    const float y = b0_ * x - b0_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value has to move first, or x2_ would receive the new sample; the same goes for
    // y2_ below.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  float b0_, a1_, a2_;
  float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Softens the corners of naive saw and square waves, which would otherwise alias harshly.
double PolyBlep(double t, double dt) {
  // `t` is the phase in 0..1 and `dt` the phase step per sample. The correction is non-zero only
  // within one sample of the wrap. At t = 0 it is -1, so Saw gives -1 + 1 = 0, the middle of its
  // jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }
// A square wave jumps twice per cycle: up at phase 0 and down at 0.5. The second correction is
// therefore taken half a cycle later and subtracted.
double Square(double phase, double dt) {
  double s = phase < 0.5 ? 1.0 : -1.0;
  s += PolyBlep(phase, dt);
  s -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
  return s;
}
// Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has no jumps, so it gets no PolyBlep
// correction.
double Triangle(double phase) { return 1.0 - 4.0 * std::abs(phase - 0.5); }

// Equal temperament with note 69 at 440 Hz: 57 gives 220 Hz and 81 gives 880 Hz.
double MidiHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Attack, decay to sustain while the key is held, then release; all in seconds.
double Adsr(double t, double gate, double a, double d, double s, double r) {
  auto held = [&](double x) {
    if (x < a) return x / a;
    if (x < a + d) return 1.0 - (1.0 - s) * (x - a) / d;
    return s;
  };
  if (t < gate) return held(t);
  // Release starts from the level reached when the gate closed, not from the sustain level. With a
  // 0.15 s attack and a 0.075 s gate it falls from 0.5, so a short note doesn't jump.
  const double level = held(gate);
  const double after = t - gate;
  return after >= r ? 0.0 : level * (1.0 - after / r);
}

// One note of one instrument, as mono samples from its onset.
std::vector<float> RenderVoice(Instrument instrument, int midi, float velocity, double gate, int sampleRate,
                               uint32_t seed) {
  const double sr = sampleRate;
  Noise noise(seed);
  std::vector<float> out;
  auto frames = [&](double seconds) { return static_cast<size_t>(std::ceil(seconds * sr)); };
  // A `midi` of 0 stands for no pitch. The unpitched cases below use their own fixed frequencies
  // and never read `hz`.
  const double hz = midi > 0 ? MidiHz(midi) : 0.0;
  const double dt = hz / sr;
  double phase = 0.0;
  // Accumulating the phase keeps the wave continuous while the frequency changes, which sin(f * t)
  // would not. Removing the whole part keeps it in 0..1, as Saw, Square and PolyBlep need.
  auto advance = [&](double freq) {
    phase += freq / sr;
    phase -= std::floor(phase);
  };

  switch (instrument) {
    case Instrument::Kick: {
      out.resize(frames(0.5));
      OnePole click(3000, sampleRate);
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        // The pitch drops from 158 Hz towards 48 Hz within a few hundredths of a second, which
        // gives the thump.
        const double f = 48.0 + 110.0 * std::exp(-t / 0.035);
        advance(f);
        const double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.2);
        const double tick = click.Low(noise.Next()) * std::exp(-t / 0.003) * 0.8;
        out[i] = static_cast<float>(0.9 * body + tick);
      }
      break;
    }
    case Instrument::Snare: {
      out.resize(frames(0.35));
      OnePole hp(1500, sampleRate), lp(7000, sampleRate);
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        const double tone = 0.45 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.05) +
                            0.2 * std::sin(kTwoPi * 330.0 * t) * std::exp(-t / 0.03);
        // High-pass then low-pass leaves a noise band of roughly 1.5 to 7 kHz.
        const double hiss = lp.Low(hp.High(noise.Next())) * std::exp(-t / 0.09) * 0.7;
        out[i] = static_cast<float>(tone + hiss);
      }
      break;
    }
    case Instrument::Hihat: {
      out.resize(frames(0.15));
      OnePole hp(7000, sampleRate);
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        out[i] = static_cast<float>(hp.High(noise.Next()) * std::exp(-t / 0.035) * 0.45);
      }
      break;
    }
    case Instrument::Clap: {
      out.resize(frames(0.4));
      OnePole hp(900, sampleRate), lp(3500, sampleRate);
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        // Three quick slaps, then the room.
        double env = 0.0;
        // Taking the maximum restarts the envelope at each slap: the first has decayed to about
        // 0.16 when the second lifts it back to 1 at 11 ms.
        for (double at : {0.0, 0.011, 0.022})
          if (t >= at) env = std::max(env, std::exp(-(t - at) / 0.006));
        if (t >= 0.03) env = std::max(env, 0.6 * std::exp(-(t - 0.03) / 0.11));
        out[i] = static_cast<float>(lp.Low(hp.High(noise.Next())) * env * 1.1);
      }
      break;
    }
    case Instrument::Bass: {
      const double release = 0.07;
      out.resize(frames(gate + release));
      // The cutoff follows the pitch so that low and high notes keep a similar tone: MIDI 36,
      // about 65 Hz, gets about 562 Hz.
      OnePole lp(4.0 * hz + 300.0, sampleRate);
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        const double osc = 0.65 * Triangle(phase) + 0.35 * Saw(phase, dt);
        advance(hz);
        out[i] = static_cast<float>(lp.Low(static_cast<float>(osc)) * Adsr(t, gate, 0.005, 0.15, 0.7, release) * 0.75);
      }
      break;
    }
    case Instrument::Lead: {
      const double release = 0.09;
      out.resize(frames(gate + release));
      OnePole lp1(2500, sampleRate), lp2(2500, sampleRate);
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        // The vibrato depth grows to 0.3% over the first 0.2 s, so the onset is in tune. `dt` is
        // scaled by the same factor below to keep the edge correction as wide as the actual phase
        // step.
        const double vibrato = 1.0 + 0.003 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.2);
        const double osc = Square(phase, dt * vibrato);
        advance(hz * vibrato);
        const float soft = lp2.Low(lp1.Low(static_cast<float>(osc)));
        out[i] = static_cast<float>(soft * Adsr(t, gate, 0.012, 0.1, 0.75, release) * 0.35);
      }
      break;
    }
    case Instrument::Pluck: {
      // A plucked string (Karplus-Strong): a burst of soft noise circulating in a short delay line.
      out.resize(frames(std::max(gate, 0.25) + 0.8));
      // The delay length sets the pitch: at 48000 Hz, MIDI 60 (261.6 Hz) gives 183 samples. Two is
      // the minimum, so that each sample has a neighbour to average with.
      const size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(sr / hz)));
      std::vector<float> line(period);
      OnePole soften(3000, sampleRate);
      for (auto& v : line) v = soften.Low(noise.Next());
      size_t at = 0;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        const float now = line[at];
        const float next = line[(at + 1) % period];
        // Averaging neighbours removes high harmonics faster than low ones, as on a real string.
        // The two weights sum to 0.997, slightly below 1, so the loop always loses energy.
        line[at] = 0.4985f * (now + next);
        at = (at + 1) % period;
        const double damp = t < gate ? 1.0 : std::exp(-(t - gate) / 0.25);
        out[i] = static_cast<float>(now * std::exp(-t / 0.5) * damp * 0.9);
      }
      break;
    }
    case Instrument::Pad:
    case Instrument::Chords: {
      const double release = 0.4;
      out.resize(frames(gate + release));
      OnePole lp1(1200, sampleRate), lp2(1200, sampleRate);
      // Staggered start phases keep the three saws from jumping together at the onset. Each saw
      // keeps its own phase here, so the shared `phase` is not used.
      std::array<double, 3> phases{0.0, 0.33, 0.67};
      // About 7 cents up and down: for 440 Hz the outer saws run near 441.8 and 438.2 Hz and beat
      // slowly against the middle one.
      const std::array<double, 3> detune{1.0, 1.004, 0.996};
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        double osc = 0.0;
        for (size_t k = 0; k < 3; ++k) {
          osc += Saw(phases[k], dt * detune[k]);
          phases[k] += hz * detune[k] / sr;
          phases[k] -= std::floor(phases[k]);
        }
        const float soft = lp2.Low(lp1.Low(static_cast<float>(osc / 3.0)));
        out[i] = static_cast<float>(soft * Adsr(t, gate, 0.15, 0.3, 0.8, release) * 0.9);
      }
      break;
    }
    case Instrument::Ooh: {
      // A buzzing source shaped by two vowel formants sounds like a sung "ooh".
      const double release = 0.18;
      out.resize(frames(gate + release));
      // The formant centres are fixed whatever the note, which is what makes the vowel
      // recognisable across pitches.
      Resonator f1(330, 6.0, sampleRate), f2(800, 8.0, sampleRate);
      OnePole lp(2200, sampleRate);
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        // The vibrato starts after 0.1 s and is full at 0.4 s; the clamp holds it at zero before
        // that.
        const double vibrato = 1.0 + 0.006 * std::sin(kTwoPi * 5.0 * t) * std::clamp((t - 0.1) / 0.3, 0.0, 1.0);
        const float src = lp.Low(static_cast<float>(Saw(phase, dt * vibrato)));
        advance(hz * vibrato);
        const float voiced = f1.Run(src) + 0.5f * f2.Run(src) + 0.15f * src;
        out[i] = static_cast<float>(voiced * Adsr(t, gate, 0.07, 0.1, 0.85, release) * 0.8);
      }
      break;
    }
    case Instrument::Bell: {
      out.resize(frames(std::max(gate, 1.6)));
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        // Frequency modulation whose depth fades, so the strike is bright and the ringing ends
        // close to a pure tone. The modulator ratio of 3.5 is not a whole number, which adds the
        // inharmonic partials of metal.
        const double index = 2.2 * std::exp(-t / 0.4);
        const double mod = std::sin(kTwoPi * 3.5 * hz * t);
        const double carrier = std::sin(kTwoPi * hz * t + index * mod);
        const double partial = 0.2 * std::sin(kTwoPi * 2.76 * hz * t) * std::exp(-t / 0.3);
        const double attack = std::min(1.0, t / 0.002);
        out[i] = static_cast<float>((carrier * std::exp(-t / 0.8) + partial) * attack * 0.3);
      }
      break;
    }
    case Instrument::Boing: {
      out.resize(frames(0.6));
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        // The pitch climbs 40% over the 0.6 s while a 9 Hz wobble dies away, like a spring coming
        // to rest.
        const double f = 200.0 * (1.0 + 0.4 * t / 0.6) * (1.0 + 0.35 * std::exp(-t / 0.2) * std::sin(kTwoPi * 9.0 * t));
        advance(f);
        out[i] = static_cast<float>((std::sin(kTwoPi * phase) + 0.25 * Triangle(phase)) * std::exp(-t / 0.25) * 0.6);
      }
      break;
    }
    case Instrument::Pop: {
      out.resize(frames(0.12));
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / sr;
        // A bubble rises in pitch as it bursts.
        const double f = 400.0 + 900.0 * (1.0 - std::exp(-t / 0.02));
        advance(f);
        out[i] = static_cast<float>(std::sin(kTwoPi * phase) * std::exp(-t / 0.03) * 0.8);
      }
      break;
    }
  }
  for (auto& v : out) v *= velocity;
  return out;
}

}  // namespace

const char* InstrumentName(Instrument instrument) { return Info(instrument).name; }

// Matching is case-sensitive, and `out` is left unchanged when the name is unknown.
bool FindInstrument(const std::string& name, Instrument& out) {
  for (const auto& i : kInstruments)
    if (name == i.name) {
      out = i.instrument;
      return true;
    }
  return false;
}

bool IsPitched(Instrument instrument) { return Info(instrument).pitched; }

// 16 steps at tempo 120 with 4 steps per beat last 16 * 60 / 480 = 2 seconds.
double BeatPattern::Seconds() const { return steps * 60.0 / (tempo * stepsPerBeat); }

int64_t BeatPattern::SamplesPerStep(int sampleRate) const {
  // At 44100 Hz, tempo 130 and 4 steps per beat, 5088.46 rounds to 5088. The minimum of 1 rules
  // out a step of zero length.
  return std::max<int64_t>(1, std::llround(sampleRate * 60.0 / (tempo * stepsPerBeat)));
}

// Throws at the first fault, so a returned pattern is fully checked. The header fields are read
// before the notes because the step count, instrument, key, scale and octave decide how a note is
// read.
BeatPattern ParsePattern(const Json& j, const std::filesystem::path& file) {
  if (!j.is_object()) Bad(file, "/", "a beat pattern object");
  // Unknown keys are errors, so a misspelt optional key is reported instead of silently falling
  // back to its default. "comment" is accepted and ignored.
  for (auto it = j.begin(); it != j.end(); ++it) {
    static const std::array<const char*, 10> kKeys{"comment", "tempo", "steps", "stepsPerBeat", "instrument",
                                                   "key",     "scale", "octave", "gain", "notes"};
    if (std::find_if(kKeys.begin(), kKeys.end(), [&](const char* k) { return it.key() == k; }) == kKeys.end())
      Bad(file, "/" + it.key(), "one of tempo, steps, stepsPerBeat, instrument, key, scale, octave, gain, notes");
  }
  BeatPattern p;
  if (!j.contains("tempo") || !j["tempo"].is_number() || !(j["tempo"].get<double>() >= 40.0) ||
      !(j["tempo"].get<double>() <= 240.0))
    Bad(file, "/tempo", "a tempo in beats per minute from 40 to 240");
  p.tempo = j["tempo"].get<double>();
  // Presence is tested first because operator[] on a const Json must not be given a missing key.
  if (!j.contains("steps")) Bad(file, "/steps", "the number of steps in the loop");
  p.steps = ReadInt(j["steps"], file, "/steps", 1, 256, "the number of steps in the loop");
  if (j.contains("stepsPerBeat")) p.stepsPerBeat = ReadInt(j["stepsPerBeat"], file, "/stepsPerBeat", 1, 8, "steps per beat");
  if (!j.contains("instrument") || !j["instrument"].is_string() ||
      !FindInstrument(j["instrument"].get<std::string>(), p.instrument)) {
    std::string names;
    for (const auto& i : kInstruments) names += std::string(names.empty() ? "" : ", ") + i.name;
    Bad(file, "/instrument", "an instrument: one of " + names);
  }
  int tonic = 0;
  if (j.contains("key")) {
    tonic = j["key"].is_string() ? PitchClass(j["key"].get<std::string>()) : -1;
    if (tonic < 0) Bad(file, "/key", "a key such as \"C\", \"F#\" or \"Bb\"");
  }
  const std::vector<int>* scale = ScaleSteps("major");
  if (j.contains("scale")) {
    scale = j["scale"].is_string() ? ScaleSteps(j["scale"].get<std::string>()) : nullptr;
    if (!scale) Bad(file, "/scale", "one of major, minor, pentatonic");
  }
  int octave = 0;
  if (j.contains("octave")) octave = ReadInt(j["octave"], file, "/octave", -2, 2, "an octave shift");
  if (j.contains("gain")) p.gain = ReadUnit(j["gain"], file, "/gain", "a gain");
  if (!j.contains("notes") || !j["notes"].is_array() || j["notes"].size() != static_cast<size_t>(p.steps))
    Bad(file, "/notes", "a list of " + std::to_string(p.steps) + " steps (one entry a step, null for a rest)");

  const bool pitched = IsPitched(p.instrument);
  // MIDI counts C4 as 60, hence the + 1. A pluck in A has 12 * (4 + 0 + 1) + 9 = 69, which is 440
  // Hz.
  const int tonicMidi = 12 * (Info(p.instrument).octave + octave + 1) + tonic;
  const Json& notes = j["notes"];
  for (int s = 0; s < p.steps; ++s) {
    const Json& n = notes[static_cast<size_t>(s)];
    const std::string path = "/notes/" + std::to_string(s);
    if (n.is_null()) continue;
    PatternNote note;
    note.step = s;
    // 0 and -1 mean "not given". Neither can be read from a file, as degrees start at 1 and MIDI
    // notes at 24.
    int degree = 0;
    int midi = -1;
    int shift = 0;
    if (n.is_number()) {
      if (pitched)
        degree = ReadInt(n, file, path, 1, 21, "a scale degree");
      else
        note.velocity = ReadUnit(n, file, path, "a velocity");
    } else if (n.is_object()) {
      // Values are only collected here and combined after the loop, so the order of the keys
      // doesn't matter. An empty object on an unpitched instrument is a hit at full velocity.
      for (auto it = n.begin(); it != n.end(); ++it) {
        const std::string& k = it.key();
        const std::string kp = path + "/" + k;
        if (k == "velocity") {
          note.velocity = ReadUnit(it.value(), file, kp, "a velocity");
        } else if (pitched && k == "degree") {
          degree = ReadInt(it.value(), file, kp, 1, 21, "a scale degree");
        } else if (pitched && k == "note") {
          midi = ReadInt(it.value(), file, kp, 24, 108, "a MIDI note");
        } else if (pitched && k == "octave") {
          shift = ReadInt(it.value(), file, kp, -2, 2, "an octave shift");
        } else if (pitched && k == "length") {
          if (!it.value().is_number() || !(it.value().get<double>() > 0.0) || it.value().get<double>() > p.steps)
            Bad(file, kp, "a length in steps above 0 and at most " + std::to_string(p.steps));
          note.length = it.value().get<double>();
        } else {
          Bad(file, kp, pitched ? "one of degree, note, velocity, length, octave"
                                : std::string("only velocity (") + Info(p.instrument).name + " has no pitch)");
        }
      }
      // The two tests are equal when both or neither of degree and note were given, and both cases
      // are rejected.
      if (pitched && (degree == 0) == (midi < 0)) Bad(file, path, "either a \"degree\" or a \"note\"");
    } else {
      Bad(file, path, pitched ? "a scale degree, a note object or null" : "a velocity, {\"velocity\": ...} or null");
    }
    // A silent note is dropped like a rest, but only after its fields have been checked.
    if (note.velocity <= 0.0f) continue;
    if (pitched) {
      auto place = [&](int d) { return DegreeToMidi(d, tonicMidi + 12 * shift, *scale); };
      if (midi >= 0) {
        // An explicit MIDI note ignores the pattern's key and octave; only the note's own octave
        // shift moves it.
        note.midi.push_back(midi + 12 * shift);
        if (p.instrument == Instrument::Chords) {
          // The scale's third step picks the chord: note 60 becomes 60, 63, 67 in minor and 60,
          // 64, 67 in the other scales.
          note.midi.push_back(midi + 12 * shift + (scale->at(2) == 3 ? 3 : 4));
          note.midi.push_back(midi + 12 * shift + 7);
        }
      } else {
        note.midi.push_back(place(degree));
        if (p.instrument == Instrument::Chords) {
          // Skipping every other degree stays within the scale: in C major, degree 2 gives 62, 65,
          // 69, a D minor chord.
          note.midi.push_back(place(degree + 2));
          note.midi.push_back(place(degree + 4));
        }
      }
      // Shifts and high degrees can add up: a lead in C major with octave 2 puts degree 21 at 131,
      // which is refused. The lower bound also keeps clear of 0, which RenderVoice takes as no
      // pitch.
      for (int m : note.midi)
        if (m < 12 || m > 120) Bad(file, path, "a note within the instrument's range");
    }
    p.notes.push_back(std::move(note));
  }
  // Each field can be in range and the loop still too long: 256 steps at tempo 40 and 4 steps per
  // beat last 96 seconds.
  if (p.Seconds() > 60.0) Bad(file, "/steps", "a loop of at most 60 seconds");
  return p;
}

// Expects a pattern that keeps ParsePattern's rules; above all, each note's step must be below
// `steps`, or its start would lie outside the mix.
std::vector<float> RenderPatternFloat(const BeatPattern& pattern, int sampleRate) {
  assert(sampleRate >= 8000 && sampleRate <= 192000 && "unsupported sample rate");
  const int64_t perStep = pattern.SamplesPerStep(sampleRate);
  const size_t loop = static_cast<size_t>(pattern.LoopFrames(sampleRate));
  std::vector<float> mix(loop * 2, 0.0f);
  // Taken from the rounded step, so note lengths match the sample grid rather than the nominal
  // tempo.
  const double stepSeconds = static_cast<double>(perStep) / sampleRate;
  const float pan = Info(pattern.instrument).pan;
  // Constant-power panning: the squares of both gains sum to 1, so loudness doesn't depend on
  // position. Pan 0 gives about 0.707 on each side.
  const float left = static_cast<float>(std::cos((pan + 1.0) * std::numbers::pi / 4.0));
  const float right = static_cast<float>(std::sin((pan + 1.0) * std::numbers::pi / 4.0));
  const size_t fadeIn = static_cast<size_t>(sampleRate / 1000);      // 1 ms
  const size_t fadeOut = static_cast<size_t>(sampleRate * 8 / 1000);  // 8 ms
  // Three chord voices add up, so each is lowered to keep a chord near the level of a single note.
  const float chordLevel = pattern.instrument == Instrument::Chords ? 0.55f : 1.0f;

  for (const PatternNote& note : pattern.notes) {
    const double gate = note.length * stepSeconds;
    std::vector<int> pitches = note.midi;
    // An unpitched note has no MIDI entries but still needs one voice.
    if (pitches.empty()) pitches.push_back(0);
    for (size_t k = 0; k < pitches.size(); ++k) {
      // Step, chord voice and instrument all enter the seed, so hits on different steps get
      // different noise while every render of the pattern stays identical.
      const uint32_t seed = static_cast<uint32_t>(note.step + 1) * 2654435761u + static_cast<uint32_t>(k) * 40503u +
                            static_cast<uint32_t>(pattern.instrument);
      std::vector<float> voice =
          RenderVoice(pattern.instrument, pitches[k], note.velocity * chordLevel, gate, sampleRate, seed);
      // A tail longer than the loop would overlap its own start: cut it to one loop.
      if (voice.size() > loop) voice.resize(loop);
      const size_t n = voice.size();
      // Both fades reach exactly zero at the voice's ends, which avoids clicks from a plucked
      // string's abrupt start or from a tail that was cut.
      for (size_t i = 0; i < std::min(fadeIn, n); ++i) voice[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
      for (size_t i = 0; i < std::min(fadeOut, n); ++i)
        voice[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
      // Tails wrap to the loop's beginning, so the loop continues seamlessly when repeated.
      size_t at = static_cast<size_t>(note.step) * static_cast<size_t>(perStep);
      // With 8 steps of 6000 frames, a voice of 9600 frames on step 7 starts at 42000 and its last
      // 3600 frames land at the start of the loop.
      for (size_t i = 0; i < n; ++i) {
        mix[2 * at] += voice[i] * left;
        mix[2 * at + 1] += voice[i] * right;
        if (++at == loop) at = 0;
      }
    }
  }

  // The peak is measured after all voices and wrapped tails are added, since only the sum shows
  // whether it would clip.
  float peak = 0.0f;
  for (float& v : mix) {
    v *= pattern.gain;
    peak = std::max(peak, std::abs(v));
  }
  constexpr float kCeiling = 0.89f;  // about -1 dB, headroom for the resampler
  // Only loud mixes are scaled, and by one factor for the whole loop, so the balance between notes
  // is kept and a quiet pattern stays quiet.
  if (peak > kCeiling) {
    const float scale = kCeiling / peak;
    for (float& v : mix) v *= scale;
  }
  return mix;
}

namespace {
// Scaling by 32767 is symmetric: 1 becomes 32767 and -1 becomes -32767, so nothing overflows
// int16_t.
std::vector<int16_t> ToPcm(const std::vector<float>& mix) {
  std::vector<int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}
}  // namespace

// No file is involved, so errors name "<pattern>" in its place.
std::vector<int16_t> RenderPattern(const Json& pattern, int sampleRate) {
  return ToPcm(RenderPatternFloat(ParsePattern(pattern, "<pattern>"), sampleRate));
}

std::vector<int16_t> RenderClip(const AudioClipAsset& clip, int sampleRate) {
  // Checked before parsing, because ParsePattern would throw on a null pattern.
  if (clip.pattern.is_null()) return {};
  return ToPcm(RenderPatternFloat(ParsePattern(clip.pattern, clip.file), sampleRate));
}

}  // namespace tb
