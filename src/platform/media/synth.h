#pragma once
// Beat patterns: the clips in assets/sounds/NAME.json, rendered to sound by a small deterministic
// synthesiser. One file is one loop of one instrument:
//
//   {
//     "tempo": 100,              beats per minute, 40..240
//     "steps": 16,               steps in the loop, 1..256
//     "stepsPerBeat": 4,         optional, 1..8 (default 4)
//     "instrument": "pluck",     kick snare hihat clap bass lead pluck pad chords ooh bell boing pop
//     "key": "C",                optional tonic: C C# Db D ... B (default C)
//     "scale": "major",          optional: major, minor, pentatonic (default major)
//     "octave": 0,               optional shift of the instrument's register, -2..2
//     "gain": 0.8,               optional loudness, 0..1 (default 0.8)
//     "notes": [1, null, 3, {"degree": 5, "velocity": 0.6, "length": 2}, ...]
//   }
//
// `notes` has one entry per step: null is a rest. For drums and sound effects a number is the
// hit's velocity (0..1, 0 is a rest) and an object may carry only "velocity". For pitched
// instruments a number is a scale degree (1 is the tonic, 8 the octave above) and an object has
// "degree" or "note" (a MIDI note), and optionally "velocity" (default 1), "length" in steps
// (default 1) and "octave". "chords" plays the triad built on the degree from the scale.
//
// Rendering: interleaved stereo (left, right) signed 16-bit samples, the layout SDL_mixer plays
// as is. A loop is exactly steps × SamplesPerStep frames; the step length is rounded to whole
// samples once, so every loop of one tempo has the same step grid and loops layer in time.
// Notes that ring past the end of the loop wrap around to its beginning, so the loop is seamless
// when repeated. The mix is scaled down when it would clip.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets.h"

namespace tb {

enum class Instrument { Kick, Snare, Hihat, Clap, Bass, Lead, Pluck, Pad, Chords, Ooh, Bell, Boing, Pop };

// The name used in pattern files, and back; FindInstrument returns false for unknown names.
const char* InstrumentName(Instrument instrument);
bool FindInstrument(const std::string& name, Instrument& out);
// Drums and sound effects have no pitch.
bool IsPitched(Instrument instrument);

struct PatternNote {
  int step = 0;
  std::vector<int> midi;  // empty for unpitched instruments; three notes for a chord
  float velocity = 1.0f;
  double length = 1.0;    // in steps
};

struct BeatPattern {
  double tempo = 120.0;
  int steps = 16;
  int stepsPerBeat = 4;
  Instrument instrument = Instrument::Kick;
  float gain = 0.8f;
  std::vector<PatternNote> notes;  // in step order, rests left out

  // Nominal length of one loop, before rounding the step to whole samples.
  double Seconds() const;
  int64_t SamplesPerStep(int sampleRate) const;
  int64_t LoopFrames(int sampleRate) const { return SamplesPerStep(sampleRate) * steps; }
};

// Reads and checks a pattern; throws AssetError naming `file` and the JSON path of the fault.
BeatPattern ParsePattern(const nlohmann::json& pattern, const std::filesystem::path& file);

// One loop as interleaved stereo floats in [-1, 1].
std::vector<float> RenderPatternFloat(const BeatPattern& pattern, int sampleRate);
// One loop as interleaved stereo 16-bit samples; throws AssetError for a malformed pattern.
std::vector<int16_t> RenderPattern(const nlohmann::json& pattern, int sampleRate);
// The samples of a clip that is a beat pattern; empty for sound files.
std::vector<int16_t> RenderClip(const AudioClipAsset& clip, int sampleRate);

}  // namespace tb
