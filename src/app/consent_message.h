#pragma once
// The consent card's message: the scene's text, or the deployment's `consentText` when a family
// build sets one (both addressed to a grown-up). Sits on the object of the card's Text label.
#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

class ConsentMessage : public Component {
 public:
  void Awake() override;

  static void Describe(TypeBuilder<ConsentMessage>&) {}
};

}  // namespace tb
