/*
 * Applies template parameters in two steps: resolve_params lays an instance's values over the
 * declared defaults, and substitute_params then walks the template's tree and replaces the texts
 * that use them. The second step looks names up in the object the first one returns, so they run
 * in that order. Texts starting with "$" go to ParamExpression, a small recursive parser that
 * throws on bad input; substitute catches that, records a problem and leaves the text as written.
 */
#include "platform/engine/data/template_params.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace engine {

using nlohmann::json;

namespace {

// The wording is made to follow "must be" and "not" in a message. A list tells its length because
// that can be the mismatch: "must be a list of 3, not a list of 2".
std::string kind_of(const json& v) {
  if (v.is_number()) return "a number";
  if (v.is_boolean()) return "true or false";
  if (v.is_string()) return "a text";
  if (v.is_array()) return "a list of " + std::to_string(v.size());
  if (v.is_object()) return "a record";
  return "null";
}

// The order of arguments matters: `a` is the default and `b` the value given. Numbers are handled
// before the types are compared because the JSON library gives 1 and 1.5 different types. For
// lists only the length is compared; an element of the wrong kind shows up later, when an
// expression needs a number.
bool same_kind(const json& a, const json& b) {
  if (a.is_number() || b.is_number()) return a.is_number() && b.is_number();
  // A list with elements is a vector of that many; an empty default takes a list of any length.
  if (a.is_array()) return b.is_array() && (a.empty() || a.size() == b.size());
  return a.type() == b.type() || a.is_null();
}

// 6 / 2 gives the integer 3, while 1 / 2 stays 0.5. Below 1e15 a double holds whole numbers
// exactly and the cast to long long cannot overflow.
json param_number(double v) {
  // A whole result is a whole number, so it fits an integer field as well as a number field.
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15)
    return static_cast<long long>(v);
  return v;
}

// Reads "name" or "name[2]" at `at`; the value of that parameter (or its element).
class ParamExpression {
 public:
  // The text is copied, but `values` is kept by reference and must outlive the object. The methods
  // share the position `at_`: each one leaves it just behind what it has read, and the next
  // carries on from there.
  ParamExpression(std::string text, const json& values) : s_(std::move(text)), values_(values) {}

  // The whole text is one reference ("size", "size[1]"): its value, any JSON.
  json reference_only() {
    // Anything left after the reference is an error, so "$size[0] / 2" without parentheses is
    // refused instead of quietly yielding size[0].
    json v = reference();
    skip();
    if (at_ != s_.size()) fail("unexpected '" + s_.substr(at_) + "'");
    return v;
  }
  // For "$(size[0] / 2 + 0.1)" the text starts at the parenthesis. With size [3, 1, 1], product()
  // gives 3 / 2 = 1.5 and sum() adds 0.1, so the result is 1.6.
  double expression() {
    double v = sum();
    skip();
    if (at_ != s_.size()) fail("unexpected '" + s_.substr(at_) + "'");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }
  void skip() {
    while (at_ < s_.size() && s_[at_] == ' ') ++at_;
  }
  json reference() {
    skip();
    const std::size_t start = at_;
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // holding a non-ASCII byte can have.
    while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_'))
      ++at_;
    const std::string name = s_.substr(start, at_ - start);
    if (name.empty()) fail("expected a parameter's name");
    // This test must come before the lookup: on a const JSON object, operator[] with a missing key
    // is undefined.
    if (!values_.contains(name)) fail("no parameter '" + name + "'");
    json v = values_[name];
    // Loops so that nested lists work: "grid[1][0]" takes element 1 and then element 0 of that.
    while (at_ < s_.size() && s_[at_] == '[') {
      const std::size_t close = s_.find(']', at_);
      const std::string digits =
          close == std::string::npos ? "" : s_.substr(at_ + 1, close - at_ - 1);
      // Only plain digits are taken, with no spaces or names between the brackets, and at most
      // four of them, so stoul cannot go out of range.
      if (digits.empty() || digits.size() > 4 ||
          digits.find_first_not_of("0123456789") != std::string::npos)
        fail("write an element as [number]");
      const std::size_t index = std::stoul(digits);
      if (!v.is_array() || index >= v.size()) fail("'" + name + "' has no element " + digits);
      // The element is copied out first because it lives inside `v`, which the next line
      // overwrites.
      json element = v[index];
      v = std::move(element);
      at_ = close + 1;
    }
    return v;
  }
  // The loop folds from the left, so 10 - 3 - 2 is 5. Calling product() for each operand is what
  // makes * and / bind tighter than + and -.
  double sum() {
    double v = product();
    for (skip(); at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-'); skip()) {
      const char op = s_[at_++];
      const double rhs = product();
      v = op == '+' ? v + rhs : v - rhs;
    }
    return v;
  }
  double product() {
    double v = unary();
    for (skip(); at_ < s_.size() && (s_[at_] == '*' || s_[at_] == '/'); skip()) {
      const char op = s_[at_++];
      const double rhs = unary();
      // Floating-point division would give infinity or NaN here, which JSON has no number for.
      if (op == '/' && rhs == 0) fail("division by zero");
      v = op == '*' ? v * rhs : v / rhs;
    }
    return v;
  }
  double unary() {
    skip();
    if (at_ < s_.size() && s_[at_] == '-') {
      ++at_;
      // The minus applies to the next operand alone, so -2 * 3 is read as (-2) * 3, and a double
      // minus cancels out.
      return -unary();
    }
    if (at_ < s_.size() && s_[at_] == '(') {
      ++at_;
      const double v = sum();
      skip();
      if (at_ >= s_.size() || s_[at_] != ')') fail("a '(' without its ')'");
      ++at_;
      return v;
    }
    if (at_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[at_])) || s_[at_] == '.')) {
      std::size_t used = 0;
      // stod takes the longest number it finds and reports its length, so "2e3" is 2000. A lone
      // "." makes it throw, which substitute reports like any other failure.
      const double v = std::stod(s_.substr(at_), &used);
      at_ += used;
      return v;
    }
    const json v = reference();
    if (!v.is_number()) fail("a number is needed where the value is " + kind_of(v));
    return v.get<double>();
  }

  const std::string s_;
  const json& values_;
  std::size_t at_ = 0;
};

// "{param}" in a text: the parameter's text or number; "{name}" is left for the part naming.
std::string interpolate(const std::string& text, const json& values) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t open = text.find('{', i);
    if (open == std::string::npos) {
      out += text.substr(i);
      break;
    }
    const std::size_t close = text.find('}', open);
    const std::string key =
        close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
    out += text.substr(i, open - i);
    // A brace that is not a usable reference is copied alone and the search resumes right behind
    // it, so in "{a {b}" the "{b}" is still found. A list, an unknown name and "{name}" are left
    // in the text this way. Inserted text is not searched again.
    if (!key.empty() && key != "name" && values.contains(key) &&
        (values[key].is_string() || values[key].is_number())) {
      out += values[key].is_string() ? values[key].get<std::string>() : values[key].dump();
      i = close + 1;
    } else {
      out += '{';
      i = open + 1;
    }
  }
  return out;
}

// Goes through lists and records recursively and changes values only, never the keys of a record.
// A value that was just put in is not walked again, so a "$" inside a parameter's own text stays
// as it is.
void substitute(json& v, const json& values, const std::string& where,
                std::vector<std::string>& problems) {
  if (v.is_string()) {
    const std::string text = v.get<std::string>();
    // Must be tested before the single "$", which would match as well. "$$5" becomes "$5", and
    // braces in such a text are left alone.
    if (text.rfind("$$", 0) == 0) {
      v = text.substr(1);
      return;
    }
    if (text.rfind("$", 0) == 0) {
      try {
        ParamExpression r(text.substr(1), values);
        // The parenthesis decides between arithmetic and taking the value whole. If either throws,
        // the assignment has not happened and `v` keeps its text.
        v = text.size() > 1 && text[1] == '(' ? param_number(r.expression()) : r.reference_only();
      } catch (const std::exception& e) {
        problems.push_back(where + ": \"" + text + "\": " + e.what());
      }
      return;
    }
    if (text.find('{') != std::string::npos) v = interpolate(text, values);
    return;
  }
  if (v.is_structured())
    for (auto& element : v) substitute(element, values, where, problems);
}

}  // namespace

json resolve_params(const json& declared, const json* given, const std::string& where,
                    std::vector<std::string>& problems) {
  json values = declared.is_object() ? declared : json::object();
  // An instance without "params" is no problem and simply gets the defaults.
  if (!given) return values;
  if (!given->is_object()) {
    problems.push_back(where + ": \"params\" must map parameter names to values");
    return values;
  }
  for (auto& [name, value] : given->items()) {
    if (!values.contains(name)) {
      std::string known;
      // Lists the names the template takes, so a misspelt parameter can be corrected from the
      // message alone.
      for (auto& [k, _] : values.items()) known += (known.empty() ? "" : ", ") + k;
      problems.push_back(where + ": no parameter '" + name + "' (the template takes " +
                         (known.empty() ? "none" : known) + ")");
      continue;
    }
    if (!same_kind(values[name], value)) {
      problems.push_back(where + ": parameter '" + name + "' must be " + kind_of(values[name]) +
                         ", not " + kind_of(value) + " (" + value.dump() + ")");
      continue;
    }
    // Reached only for a declared name with a value of a fitting kind; a refused value leaves the
    // default in place.
    values[name] = value;
  }
  return values;
}

void substitute_params(json& tree, const json& values, const std::string& where,
                       std::vector<std::string>& problems) {
  substitute(tree, values, where, problems);
}

}  // namespace engine
