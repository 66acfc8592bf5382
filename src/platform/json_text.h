#pragma once
// Reading JSON text that comes from outside the program (scene, script, preference and settings
// files): the whole text must be one JSON value, and nesting is bounded before anything is built,
// so that no later recursive copy or walk can run out of stack.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tb {

// Deeper than any file the game writes or ships by a wide margin.
constexpr size_t kMaxJsonNesting = 256;

// Its message says what was expected, such as "valid JSON (...)" or "values nested at most 256
// levels deep, not 200000", for the caller to put after the file and the JSON path.
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The deepest nesting of arrays and objects in the text; strings are skipped.
size_t JsonNesting(std::string_view text);

// Throws JsonTextError for a NUL byte or nesting deeper than kMaxJsonNesting: what must be
// refused before any parser, a DOM's or an event reader's, runs over the text.
void CheckJsonText(std::string_view text);

// Parses the text as one JSON value. A NUL byte, which the parser would take for the end of the
// text, numbers too large to hold and nesting deeper than kMaxJsonNesting are refused.
nlohmann::json ParseJsonText(std::string_view text);

// A JSON integer that fits a signed 32-bit integer; nullopt for anything else (the parser keeps
// 4294967298 and 18446744073709551615 as 64-bit numbers, which a plain get<int> would wrap).
std::optional<int32_t> Int32Of(const nlohmann::json& value);
// A JSON number that a float holds without overflow; nullopt for anything else.
std::optional<float> FloatOf(const nlohmann::json& value);

}  // namespace tb
