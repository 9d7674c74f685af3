#include "platform/engine/core/run_values.hpp"

#include <vector>

namespace engine {
namespace {
// The names and how to reach them; the values are each engine's own.
std::vector<RunValueEntry>& run_value_entries() {
  static std::vector<RunValueEntry> list;
  return list;
}
}  // namespace

void RunValues::add(RunValueEntry entry) {
  run_value_entries().push_back(std::move(entry));
}
const RunValueEntry* RunValues::find(std::string_view name) {
  return find_named(run_value_entries(), name);
}

}  // namespace engine
