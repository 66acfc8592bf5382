#pragma once
// Every preference key the game uses, spelled once. Values are small integer flags and counters.
// kConsentAd, the consent card's answer, is defined with the ad consent.
#include "ads/consent.h"

namespace tb::keys {

inline constexpr const char* kModeNumber = "ModeNumber";
inline constexpr const char* kTambolyPortrait = "TambolyPortrait";
inline constexpr const char* kTambolyLandscape = "TambolyLandscape";
inline constexpr const char* kLandscapeToResolutionPanel = "landsacpetoresolutionpanel";
inline constexpr const char* kColorWatchAdIndex = "colorwatchadindex";
inline constexpr const char* kTambolyPortraitTutorialWatched = "tambolyportraittutorialwatched";
inline constexpr const char* kTambolyLandscapeTutorialWatched = "tambolyLandscapetutorialwatched";
inline constexpr const char* kMemoryTutorialWatched = "memorytutorialwatched";
inline constexpr const char* kKeyboardTutorialWatched = "keyboardtutorialwatched";
inline constexpr const char* kVolumeChangerTutorialWatched = "volumechangertutorialwatched";
inline constexpr const char* kColorTutorialWatched = "colortutorialwatched";
// The grown-ups' corner: its own keys; out-of-range values read as their defaults.
inline constexpr const char* kGrownupsRelaxed = "grownupsRelaxed";
inline constexpr const char* kGrownupsEffects = "grownupsEffects";
inline constexpr const char* kGrownupsEffectsVolume = "grownupsEffectsVolume";
inline constexpr const char* kGrownupsMusicVolume = "grownupsMusicVolume";

}  // namespace tb::keys

namespace tb::modes {

// Mode numbers stored under "ModeNumber".
inline constexpr int kMusicMaker = 1;
inline constexpr int kMemoryGame = 2;
inline constexpr int kKeyboardTyping = 3;
inline constexpr int kVolumeChanger = 4;
inline constexpr int kColoring = 5;

}  // namespace tb::modes

namespace tb::scenes {

inline constexpr const char* kMainMenu = "MusicMainMenu";
inline constexpr const char* kMusicPortrait = "MusicGameplayPortrait";
inline constexpr const char* kMusicLandscape = "MusicGameplayLandscape";
inline constexpr const char* kMemoryGame = "Music Memory Game";
inline constexpr const char* kKeyboardTyping = "Keyboard Typing";
inline constexpr const char* kVolumeChanger = "VolumeChanger";
inline constexpr const char* kColoring = "Coloring Shape";

}  // namespace tb::scenes

namespace tb::events {

// Analytics events sent by the app flow: mode selections and the keyboard scene's play event.
inline constexpr const char* kTambolyModeSelected = "TambolyModeSelected";
inline constexpr const char* kBallonsModeSelected = "BallonsModeSelected";
inline constexpr const char* kKeyboardModeSelected = "KeyboardModeSelected";
inline constexpr const char* kVolumeChangerModeSelected = "VolumeChangerModeSelected";
inline constexpr const char* kColorImageModeSelected = "ColorImageModeSelected";
inline constexpr const char* kKeyboardModePlay = "KeyboardModePlay";

}  // namespace tb::events
