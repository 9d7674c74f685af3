#include "platform/engine/core/named_values.hpp"

namespace engine {
namespace {
// The names and how to reach them; the run-state values are each engine's own.
std::vector<NamedValue>& entries() {
  static std::vector<NamedValue> list;
  return list;
}
}  // namespace

void NamedValues::add(NamedValue value) {
  if (find(value.name)) return;
  entries().push_back(std::move(value));
}
void NamedValues::reset_statics() {
  for (auto& e : entries())
    if (e.reset) e.reset();
}
const NamedValue* NamedValues::find(std::string_view name) {
  for (const NamedValue& e : entries())
    if (e.name == name) return &e;
  return nullptr;
}
const std::vector<NamedValue>& NamedValues::all() {
  return entries();
}

}  // namespace engine
