#pragma once
// A text label drawn in its object's rect.
#include <string>

#include "platform/component.h"
#include "platform/registry.h"

namespace tb {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 48.0f;
  Color color{0.2f, 0.2f, 0.25f, 1.0f};
  TextAlign align = TextAlign::Center;
  bool bold = true;

  // Sets the text (traced as `text`).
  void SetText(std::string value);
  const std::string& GetText() const { return text; }

  static void Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("align", &Text::align)
        .Field("bold", &Text::bold);
  }
};

// A countdown label "{0:00}:{1:00}": minutes and seconds with at least two digits each, so the
// minutes grow to three digits past 99.
std::string FormatMinutesSeconds(int seconds);

}  // namespace tb
