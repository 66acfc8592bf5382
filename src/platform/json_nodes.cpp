#include "platform/json_nodes.h"

#include <algorithm>
#include <cassert>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/json_text.h"

namespace tb {

JsonNode JsonNode::Of(Kind k) {
  JsonNode n;
  n.kind = k;
  return n;
}

JsonNode JsonNode::Scalar() const {
  JsonNode n;
  n.kind = kind;
  // Every member of the union starts at its start, and none is larger than the integer.
  std::memcpy(&n.integer, &integer, sizeof integer);
  return n;
}

double JsonNode::AsDouble() const {
  switch (kind) {
    case Kind::Int: return static_cast<double>(integer);
    case Kind::Uint: return static_cast<double>(unsignedInteger);
    case Kind::Float: return number;
    default: return 0.0;
  }
}

const JsonNode* JsonNode::Find(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  if (members.size() <= 8) {
    for (const Member& m : members)
      if (m.key.size() == key.size() && (key.empty() || std::memcmp(m.key.data(), key.data(), key.size()) == 0))
        return &m.value;
    return nullptr;
  }
  auto it = std::lower_bound(members.begin(), members.end(), key,
                             [](const Member& m, std::string_view k) { return m.key < k; });
  return it != members.end() && it->key == key ? &it->value : nullptr;
}

JsonNode* JsonNode::Find(std::string_view key) { return const_cast<JsonNode*>(std::as_const(*this).Find(key)); }

JsonNode& JsonNode::operator[](std::string_view key) {
  if (kind != Kind::Object) *this = Of(Kind::Object);
  auto it = std::lower_bound(members.begin(), members.end(), key,
                             [](const Member& m, std::string_view k) { return m.key < k; });
  if (it == members.end() || it->key != key) it = members.insert(it, Member{std::string(key), JsonNode{}});
  return it->value;
}

namespace {

// Moves `gathered` into `to` sorted by key, and of a repeated key only the last value: what the
// library's own tree keeps. The members stay where they are while their order is sorted in
// `order`; each moves once.
void MoveSorted(std::vector<JsonNode::Member>& gathered, std::vector<JsonNode::Member>& to,
                std::vector<uint32_t>& order) {
  const size_t n = gathered.size();
  // The order of std::string, decided by the first byte where that differs (most keys).
  const auto less = [&gathered](uint32_t i, uint32_t j) {
    const std::string& a = gathered[i].key;
    const std::string& b = gathered[j].key;
    if (!a.empty() && !b.empty() && a[0] != b[0]) return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
  };
  order.resize(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  if (n <= 16) {
    // Few keys: an insertion sort, stable.
    for (size_t i = 1; i < n; ++i) {
      const uint32_t m = order[i];
      size_t j = i;
      for (; j > 0 && less(m, order[j - 1]); --j) order[j] = order[j - 1];
      order[j] = m;
    }
  } else {
    std::stable_sort(order.begin(), order.end(), less);
  }
  to.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 < n && gathered[order[i + 1]].key == gathered[order[i]].key) continue;
    to.push_back(std::move(gathered[order[i]]));
  }
  gathered.clear();
}

// The grammar of RFC 8259 as the library's lexer and parser take it: whitespace is space, tab,
// line feed and carriage return; a UTF-8 byte order mark may open the text; strings are
// well-formed UTF-8 without control characters; integers that do not fit 64 bits become floats.
class FastReader {
 public:
  // Where members and items gather, one stack per depth, kept from one text to the next: a large
  // file's stacks are not grown and given back piece by piece each time it is read.
  struct Stacks {
    std::vector<std::vector<JsonNode>> itemsAt;
    std::vector<std::vector<JsonNode::Member>> membersAt;
    Stacks() {
      // Each depth's stack stays where it is while deeper ones are added.
      itemsAt.reserve(kMaxJsonNesting + 2);
      membersAt.reserve(kMaxJsonNesting + 2);
    }
    // Empties every stack, and lets go of one that grew larger than a scene file needs.
    void Clear() {
      constexpr size_t kKept = 4096;
      for (auto& v : itemsAt) {
        v.clear();
        if (v.capacity() > kKept) v.shrink_to_fit();
      }
      for (auto& v : membersAt) {
        v.clear();
        if (v.capacity() > kKept) v.shrink_to_fit();
      }
    }
  };

  FastReader(std::string_view text, Stacks& stacks)
      : p_(text.data()), end_(text.data() + text.size()), itemsAt_(stacks.itemsAt), membersAt_(stacks.membersAt) {}

  bool ReadAll(JsonNode& out) {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    return p_ == end_;
  }

 private:
  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Literal(const char* word, size_t n) {
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  bool Value(JsonNode& out, size_t depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"':
        out.kind = JsonNode::Kind::String;
        return String(out.string);
      case 't':
        out.kind = JsonNode::Kind::Bool;
        out.boolean = true;
        return Literal("true", 4);
      case 'f':
        out.kind = JsonNode::Kind::Bool;
        out.boolean = false;
        return Literal("false", 5);
      case 'n': return Literal("null", 4);
      default: return Number(out);
    }
  }

  // Members and items gather on a stack shared by everything at their depth, so that an object's
  // or array's own vector is allocated once, at its final size.
  template <typename T>
  static void MoveInto(std::vector<T>& to, std::vector<T>& gathered) {
    to.reserve(gathered.size());
    std::move(gathered.begin(), gathered.end(), std::back_inserter(to));
    gathered.clear();
  }

  // What follows an opening bracket up to and past `close`: elements read by `one` onto
  // `gathered`, separated by commas.
  template <typename T, typename ReadOne>
  bool Elements(std::vector<T>& gathered, char close, ReadOne one) {
    SkipSpace();
    if (p_ != end_ && *p_ == close) {
      ++p_;
      return true;
    }
    while (true) {
      if (!one(gathered.emplace_back())) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == close) {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      SkipSpace();
    }
  }

  bool Object(JsonNode& out, size_t depth) {
    if (depth > kMaxJsonNesting) return false;
    out.kind = JsonNode::Kind::Object;
    ++p_;
    std::vector<JsonNode::Member>& members = Scratch(membersAt_, depth);
    const bool ok = Elements(members, '}', [&](JsonNode::Member& m) {
      if (p_ == end_ || *p_ != '"' || !String(m.key)) return false;
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      SkipSpace();
      return Value(m.value, depth);
    });
    if (!ok) return false;
    MoveSorted(members, out.members, order_);
    return true;
  }

  bool Array(JsonNode& out, size_t depth) {
    if (depth > kMaxJsonNesting) return false;
    out.kind = JsonNode::Kind::Array;
    ++p_;
    std::vector<JsonNode>& items = Scratch(itemsAt_, depth);
    if (!Elements(items, ']', [&](JsonNode& item) { return Value(item, depth); })) return false;
    MoveInto(out.items, items);
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool Number(JsonNode& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ != end_ && IsDigit(*p_)) ++p_;
    } else {
      return false;
    }
    const char* intEnd = p_;
    bool isFloat = false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !IsDigit(*p_)) return false;
      while (p_ != end_ && IsDigit(*p_)) ++p_;
      isFloat = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !IsDigit(*p_)) return false;
      while (p_ != end_ && IsDigit(*p_)) ++p_;
      isFloat = true;
    }
    if (!isFloat) {
      // The library tries a 64-bit integer first (unsigned without a sign) and takes one that
      // overflows as a float.
      uint64_t magnitude = 0;
      bool overflow = false;
      for (const char* d = negative ? start + 1 : start; d != intEnd; ++d) {
        const auto digit = static_cast<uint64_t>(*d - '0');
        if (magnitude > (UINT64_MAX - digit) / 10) {
          overflow = true;
          break;
        }
        magnitude = magnitude * 10 + digit;
      }
      if (!overflow && !negative) {
        out.kind = JsonNode::Kind::Uint;
        out.unsignedInteger = magnitude;
        return true;
      }
      if (!overflow && magnitude <= static_cast<uint64_t>(INT64_MAX) + 1) {
        out.kind = JsonNode::Kind::Int;
        out.integer = magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
        return true;
      }
    }
    if (ExactDecimal(start, p_, out.number)) {
      out.kind = JsonNode::Kind::Float;
      return true;
    }
    // strtod reads the decimal point of the current locale, as the library's lexer allows for.
    if (!decimalPointChecked_) {
      const char* point = std::localeconv()->decimal_point;
      pointIsDot_ = point && point[0] == '.' && point[1] == '\0';
      decimalPointChecked_ = true;
    }
    if (!pointIsDot_) return false;
    const size_t length = static_cast<size_t>(p_ - start);
    char small[64];
    std::string large;
    char* token = small;
    if (length < sizeof small) {
      std::memcpy(small, start, length);
      small[length] = '\0';
    } else {
      large.assign(start, length);
      token = large.data();
    }
    const double d = std::strtod(token, nullptr);
    // The library refuses a number that overflows a double.
    if (!std::isfinite(d)) return false;
    out.kind = JsonNode::Kind::Float;
    out.number = d;
    return true;
  }

  // A number of the grammar with at most 2^53 as its digits and a power of ten up to 22 either
  // way: both are exact doubles, so their one product or quotient is the correctly rounded value,
  // the one strtod reads. False for any other number.
  static bool ExactDecimal(const char* p, const char* end, double& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    int count = 0, power = 0;
    for (; p != end && IsDigit(*p); ++p, ++count) digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    if (p != end && *p == '.') {
      for (++p; p != end && IsDigit(*p); ++p, ++count, --power) digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    }
    // 19 digits cannot overflow; more go to strtod.
    if (count > 19 || digits > (uint64_t{1} << 53)) return false;
    if (p != end) {
      ++p;  // e or E
      const bool down = *p == '-';
      if (*p == '-' || *p == '+') ++p;
      int e = 0;
      for (int n = 0; p != end; ++p, ++n) {
        if (n == 4) return false;
        e = e * 10 + (*p - '0');
      }
      power += down ? -e : e;
    }
    double d = static_cast<double>(digits);
    if (digits != 0) {
      if (power < -22 || power > 22) return false;
      d = power < 0 ? d / kPowers[-power] : d * kPowers[power];
    }
    out = negative ? -d : d;
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u"; -1 for anything else.
  int CodeUnit() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  static void PutUtf8(std::string& s, uint32_t c) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (c >> 18));
      s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // The `n` bytes after a lead byte, the first within [lo, hi] and the rest continuation bytes.
  bool Continues(size_t n, unsigned char lo, unsigned char hi) {
    if (static_cast<size_t>(end_ - p_) < n + 1) return false;
    const auto first = static_cast<unsigned char>(p_[1]);
    if (first < lo || first > hi) return false;
    for (size_t i = 2; i <= n; ++i) {
      const auto b = static_cast<unsigned char>(p_[i]);
      if (b < 0x80 || b > 0xBF) return false;
    }
    p_ += n + 1;
    return true;
  }

  bool String(std::string& out) {
    ++p_;  // the opening quote
    while (true) {
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
        ++p_;
      }
      out.append(run, static_cast<size_t>(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        // Well-formed UTF-8 only: no overlong forms, no surrogates, nothing past U+10FFFF.
        const char* lead = p_;
        bool ok;
        if (c >= 0xC2 && c <= 0xDF) ok = Continues(1, 0x80, 0xBF);
        else if (c == 0xE0) ok = Continues(2, 0xA0, 0xBF);
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) ok = Continues(2, 0x80, 0xBF);
        else if (c == 0xED) ok = Continues(2, 0x80, 0x9F);
        else if (c == 0xF0) ok = Continues(3, 0x90, 0xBF);
        else if (c >= 0xF1 && c <= 0xF3) ok = Continues(3, 0x80, 0xBF);
        else if (c == 0xF4) ok = Continues(3, 0x80, 0x8F);
        else ok = false;
        if (!ok) return false;
        out.append(lead, static_cast<size_t>(p_ - lead));
        continue;
      }
      // An escape.
      ++p_;
      if (p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          const int first = CodeUnit();
          if (first < 0) return false;
          uint32_t code = static_cast<uint32_t>(first);
          if (first >= 0xD800 && first <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            const int second = CodeUnit();
            if (second < 0xDC00 || second > 0xDFFF) return false;
            code = 0x10000 + ((static_cast<uint32_t>(first) - 0xD800) << 10) + (static_cast<uint32_t>(second) - 0xDC00);
          } else if (first >= 0xDC00 && first <= 0xDFFF) {
            return false;
          }
          PutUtf8(out, code);
          break;
        }
        default: return false;
      }
    }
  }

  // The stack for `depth`, empty (a failed read may leave values behind).
  template <typename T>
  static std::vector<T>& Scratch(std::vector<std::vector<T>>& stacks, size_t depth) {
    if (stacks.size() <= depth) stacks.resize(depth + 1);
    assert(stacks.capacity() > kMaxJsonNesting);
    stacks[depth].clear();
    return stacks[depth];
  }

  const char* p_;
  const char* end_;
  std::vector<std::vector<JsonNode>>& itemsAt_;
  std::vector<std::vector<JsonNode::Member>>& membersAt_;
  std::vector<uint32_t> order_;
  bool decimalPointChecked_ = false;
  bool pointIsDot_ = false;
};

// Builds nodes from the library's parse events, so the text is checked as the library checks it.
class LibraryNodeReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit LibraryNodeReader(JsonNode& root) : root_(root) {}
  bool null() override { return Put(JsonNode{}); }
  bool boolean(bool v) override {
    JsonNode n = JsonNode::Of(JsonNode::Kind::Bool);
    n.boolean = v;
    return Put(std::move(n));
  }
  bool number_integer(number_integer_t v) override {
    JsonNode n = JsonNode::Of(JsonNode::Kind::Int);
    n.integer = v;
    return Put(std::move(n));
  }
  bool number_unsigned(number_unsigned_t v) override {
    JsonNode n = JsonNode::Of(JsonNode::Kind::Uint);
    n.unsignedInteger = v;
    return Put(std::move(n));
  }
  bool number_float(number_float_t v, const string_t&) override {
    JsonNode n = JsonNode::Of(JsonNode::Kind::Float);
    n.number = v;
    return Put(std::move(n));
  }
  bool string(string_t& v) override {
    JsonNode n = JsonNode::Of(JsonNode::Kind::String);
    n.string = std::move(v);
    return Put(std::move(n));
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Put(JsonNode::Of(JsonNode::Kind::Object)); }
  bool key(string_t& k) override {
    open_.back()->members.push_back({std::move(k), JsonNode{}});
    return true;
  }
  bool end_object() override {
    std::vector<JsonNode::Member> gathered = std::move(open_.back()->members);
    open_.back()->members.clear();
    MoveSorted(gathered, open_.back()->members, order_);
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return Put(JsonNode::Of(JsonNode::Kind::Array)); }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override { throw e; }

 private:
  // The next value goes to the root, the open array's end or the open object's last key; an
  // array or object stays open for the values inside it.
  bool Put(JsonNode&& n) {
    const bool opens = n.kind == JsonNode::Kind::Array || n.kind == JsonNode::Kind::Object;
    JsonNode* at = &root_;
    if (!open_.empty()) {
      JsonNode& into = *open_.back();
      at = into.kind == JsonNode::Kind::Array ? &into.items.emplace_back() : &into.members.back().value;
    }
    *at = std::move(n);
    if (opens) open_.push_back(at);
    return true;
  }

  JsonNode& root_;
  std::vector<JsonNode*> open_;
  std::vector<uint32_t> order_;
};

}  // namespace

bool ReadJsonNodes(std::string_view text, JsonNode& out) {
  out = JsonNode{};
  thread_local FastReader::Stacks stacks;
  FastReader reader(text, stacks);
  const bool taken = reader.ReadAll(out);
  stacks.Clear();
  return taken;
}

JsonNode ReadJsonNodesWithLibrary(std::string_view text) {
  JsonNode root;
  LibraryNodeReader reader(root);
  nlohmann::json::sax_parse(text, &reader);
  return root;
}

nlohmann::json ToJson(const JsonNode& n) {
  using Json = nlohmann::json;
  switch (n.kind) {
    case JsonNode::Kind::Null: return nullptr;
    case JsonNode::Kind::Bool: return n.boolean;
    case JsonNode::Kind::Int: return n.integer;
    case JsonNode::Kind::Uint: return n.unsignedInteger;
    case JsonNode::Kind::Float: return n.number;
    case JsonNode::Kind::String: return n.string;
    case JsonNode::Kind::Array: {
      Json out = Json::array();
      out.get_ref<Json::array_t&>().reserve(n.items.size());
      for (const JsonNode& item : n.items) out.push_back(ToJson(item));
      return out;
    }
    case JsonNode::Kind::Object: {
      Json out = Json::object();
      auto& members = out.get_ref<Json::object_t&>();
      // Already in order: each goes in at the end.
      for (const JsonNode::Member& m : n.members) members.emplace_hint(members.end(), m.key, ToJson(m.value));
      return out;
    }
  }
  return nullptr;
}

bool SameAsLibrary(const JsonNode& n, const nlohmann::json& j) {
  using Kind = JsonNode::Kind;
  switch (n.kind) {
    case Kind::Null: return j.is_null();
    case Kind::Bool: return j.is_boolean() && j.get<bool>() == n.boolean;
    case Kind::Int: return j.is_number_integer() && !j.is_number_unsigned() && j.get<int64_t>() == n.integer;
    case Kind::Uint: return j.is_number_unsigned() && j.get<uint64_t>() == n.unsignedInteger;
    case Kind::Float: {
      if (!j.is_number_float()) return false;
      const double d = j.get<double>();
      return std::memcmp(&d, &n.number, sizeof d) == 0;
    }
    case Kind::String: return j.is_string() && j.get_ref<const std::string&>() == n.string;
    case Kind::Array: {
      if (!j.is_array() || j.size() != n.items.size()) return false;
      for (size_t i = 0; i < n.items.size(); ++i)
        if (!SameAsLibrary(n.items[i], j[i])) return false;
      return true;
    }
    case Kind::Object: {
      if (!j.is_object() || j.size() != n.members.size()) return false;
      auto it = j.begin();
      for (const JsonNode::Member& m : n.members) {
        if (it.key() != m.key || !SameAsLibrary(m.value, it.value())) return false;
        ++it;
      }
      return true;
    }
  }
  return false;
}

}  // namespace tb
