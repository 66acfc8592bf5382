#pragma once
// JSON text read into plain values: each object's keys sorted and unique (the last of a repeated
// key counts), numbers kept as the JSON library keeps them (integer, unsigned or float), but
// without the library's tree node per member, so reading a large file is cheap.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb {

struct JsonNode {
  struct Member;
  enum class Kind : uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };
  Kind kind = Kind::Null;
  // The one that `kind` names.
  union {
    bool boolean;
    int64_t integer = 0;
    uint64_t unsignedInteger;
    double number;
  };
  std::string string;
  std::vector<JsonNode> items;
  std::vector<Member> members;

  // Out of the class: a node is built only once Member is complete (clang insists).
  static JsonNode Of(Kind k);
  // Of the same kind and with the same number or truth value, but no string, items or members.
  JsonNode Scalar() const;
  bool IsObject() const { return kind == Kind::Object; }
  bool IsArray() const { return kind == Kind::Array; }
  bool IsString() const { return kind == Kind::String; }
  bool IsNumber() const { return kind == Kind::Int || kind == Kind::Uint || kind == Kind::Float; }
  // As the library's get<double>() reads a number.
  double AsDouble() const;
  const JsonNode* Find(std::string_view key) const;
  JsonNode* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // The member `key`, added in its sorted place when absent.
  JsonNode& operator[](std::string_view key);
};

struct JsonNode::Member {
  std::string key;
  JsonNode value;
};

// Reads the text as one JSON value into `out`. It accepts exactly the texts the JSON library
// accepts and reads the values the library reads; false for anything it does not take (a text the
// library refuses, or one read under a locale whose decimal point is not "."), so that the caller
// can hand the text to the library for its own value or its own message. What CheckJsonText
// refuses is refused here too: a NUL byte (the library would take it for the end of the text) and
// nesting deeper than kMaxJsonNesting.
bool ReadJsonNodes(std::string_view text, JsonNode& out);

// The same with the library's event parser: the value, or nlohmann::json::exception.
JsonNode ReadJsonNodesWithLibrary(std::string_view text);

nlohmann::json ToJson(const JsonNode& n);

// Whether `n` holds exactly what `j` does, each number of the same kind and value (the library's
// own == takes 1 and 1.0 for equal).
bool SameAsLibrary(const JsonNode& n, const nlohmann::json& j);

}  // namespace tb
