#pragma once
// First-run tutorial overlays: shown the first time their scene opens on this install, hidden
// after a fixed delay or by the skip button. A preference key per overlay remembers it was shown.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

// The overlay logic, kept apart from any component so the coloring controller can carry it too.
class TutorialOverlay {
 public:
  TutorialOverlay(const char* key, double delaySeconds) : key_(key), delaySeconds_(delaySeconds) {}

  // When the owner's object becomes active: hide a seen overlay, or show it, mark it seen and
  // hide it after the delay (a routine of `owner`, ending with the owner's object).
  void OnOwnerActive(Component& owner, const ObjectRef& tutorial) const;
  // Marks the overlay seen, whatever the key held, and hides it.
  void SkiptTutorial(const ObjectRef& tutorial) const;
  // Marks it seen only when the key reads 0, and hides it.
  void SkipTutorialColor(const ObjectRef& tutorial) const;

  const char* Key() const { return key_; }
  double DelaySeconds() const { return delaySeconds_; }

 private:
  static Routine DisableTutorial(ObjectRef tutorial, double delaySeconds);

  const char* key_;
  double delaySeconds_;
};

// The base of the per-scene tutorial components; each fixes its key and delay.
class FirstRunTutorial : public Component {
 public:
  ObjectRef tutorial;

  void OnEnable() override { overlay_.OnOwnerActive(*this, tutorial); }
  void SkiptTutorial() { overlay_.SkiptTutorial(tutorial); }

 protected:
  FirstRunTutorial(const char* key, double delaySeconds) : overlay_(key, delaySeconds) {}

  template <class C>
  static void DescribeTutorial(TypeBuilder<C>& t) {
    t.Field("tutorial", &FirstRunTutorial::tutorial).Op("SkiptTutorial", &FirstRunTutorial::SkiptTutorial);
  }

 private:
  TutorialOverlay overlay_;
};

}  // namespace tb
