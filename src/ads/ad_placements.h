#pragma once
// The six one-line ad placements: each asks the ad service for its ad when its object becomes
// active and, for the banner kinds, takes it away when the object is deactivated. With no live
// service they do nothing. They keep no state.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class MainMenuSmallBanner : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

class ColorSmallBanner : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

class MemorySmallBanner : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// Puts the one medium rectangle at bottom-centre.
class ColorMediumShow : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// On the loading panels: puts the one medium rectangle in the centre while the panel shows.
class SceneLoaing : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// On a result panel: requests an interstitial each time the panel appears.
class ResultInterstitial : public Component {
 public:
  void OnEnable() override;
};

}  // namespace tb
