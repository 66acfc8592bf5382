#pragma once
// The grown-ups' settings as the game reads them from their preference keys. A key that is absent
// or holds a value out of its range reads as its default: relaxed play off, effects on, both
// volumes 100.
namespace tb {

struct GrownUpsSettings {
  bool relaxed = false;
  bool effects = true;
  int effectsVolume = 100;  // 0..100
  int musicVolume = 100;    // 0..100
};

GrownUpsSettings ReadGrownUpsSettings();
// Relaxed play: the timed games run without countdowns and never show their lose panels.
bool RelaxedPlay();
// Hands the stored effects switch and volumes to the sound effects and the mixer's music bus.
void ApplyGrownUpsAudio();

}  // namespace tb
