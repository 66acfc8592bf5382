/*
 * Scans raw text with a flat loop before the parser sees it, then narrows parsed numbers by range
 * check. ParseJsonText runs CheckJsonText first, so refusals and parser errors both leave as
 * JsonTextError. Int32Of and FloatOf report a misfit as nullopt instead.
 */
#include "platform/json_text.h"

#include <cmath>
#include <limits>
#include <string>

namespace tb {

size_t JsonNesting(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so the quote in \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The guard above keeps a stray closer from wrapping the unsigned depth: "]][" gives 1.
      --depth;
    }
  }
  return deepest;
}

void CheckJsonText(std::string_view text) {
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
    throw JsonTextError("valid JSON (a NUL byte at offset " + std::to_string(nul) + ")");
  if (const size_t depth = JsonNesting(text); depth > kMaxJsonNesting)
    throw JsonTextError("values nested at most " + std::to_string(kMaxJsonNesting) + " levels deep, not " +
                        std::to_string(depth));
}

nlohmann::json ParseJsonText(std::string_view text) {
  CheckJsonText(text);
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw JsonTextError(std::string("valid JSON (") + e.what() + ")");
  }
}

std::optional<int32_t> Int32Of(const nlohmann::json& value) {
  // Tested first because is_number_integer also holds for unsigned values, and reading
  // 18446744073709551615 as int64_t would give -1.
  if (value.is_number_unsigned()) {
    const auto n = value.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(n);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto n = value.get<int64_t>();
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(n);
}

std::optional<float> FloatOf(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double d = value.get<double>();
  // Checked before the cast, which is undefined for a double beyond float's range, such as 1e39.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

}  // namespace tb
