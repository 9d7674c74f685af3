#include "platform/engine/core/run_values.hpp"

#include <vector>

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
  return find_named(entries(), name);
}

}  // namespace engine
