#include "platform/engine/core/run_values.hpp"

namespace engine {
namespace {
// The names and how to reach them; the values are each engine's own.
std::vector<RunValueEntry>& entries() {
  static std::vector<RunValueEntry> list;
  return list;
}
}  // namespace

void RunValues::add(RunValueEntry entry) {
  entries().push_back(std::move(entry));
}
const RunValueEntry* RunValues::find(std::string_view name) {
  for (auto& e : entries())
    if (e.name == name) return &e;
  return nullptr;
}
const std::vector<RunValueEntry>& RunValues::all() {
  return entries();
}

}  // namespace engine
