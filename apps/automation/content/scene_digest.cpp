/*
 * Turns each scene of a content folder into text that can be compared, with its hash.
 * digest_scenes builds the scenes one at a time, object_line writes each object as a JSON array,
 * and hash_of folds a scene's lines into one value. print_digests writes its table only once the
 * whole list is digested, so a scene that fails to build leaves just its problems in the output.
 */
#include "apps/automation/content/scene_digest.hpp"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "game/register.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/scene_loader.hpp"

namespace runner {

using nlohmann::json;

namespace {

json vec(glm::vec3 v) {
  return {v.x, v.y, v.z};
}

}  // namespace

std::string object_line(const engine::SceneObject& o) {
  const auto& t = o.transform();
  json line = {o.path(),
               o.tag(),
               o.layer(),
               o.active_self(),
               vec(t.local_position()),
               vec(t.local_euler_angles()),
               vec(t.local_scale())};
  for (auto& c : o.components()) {
    const engine::TypeInfo* type = c->type();
    // A component without type information adds nothing to the line, so a change to it does not
    // show in the hash.
    if (!type) continue;
    // Starts as an object so that a component with no fields writes {} and not null; the keys come
    // out sorted, whatever order the fields are registered in.
    json fields = json::object();
    for (auto& f : type->fields)
      fields[f.name] = engine::encode_value(f.type, f.of(type->self(*c)));
    line.push_back({type->name, c->enabled(), fields});
  }
  return line.dump();
}

namespace {

// FNV-1a, 64 bits: the same on every machine, and enough to tell two scenes apart.
std::string hash_of(const std::vector<std::string>& lines) {
  std::uint64_t h = 14695981039346656037ull;
  for (const auto& line : lines)
    for (unsigned char ch : line + "\n") {
      // The newline added to each line counts too, so the lines "ab", "c" and "a", "bc" hash
      // differently. The bytes are unsigned because a negative char would sign-extend and flip the
      // upper bits of h.
      h ^= ch;
      h *= 1099511628211ull;
    }
  // Sixteen zero-padded digits and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace

std::vector<SceneDigest> digest_scenes(const std::filesystem::path& content) {
  game::register_all();
  engine::SceneLibrary library(content);
  auto previous = engine::Log::set_sink([](engine::LogLevel, std::string_view) {});
  std::vector<SceneDigest> digests;
  for (const auto& scene : library.build_list()) {
    // A new engine for each scene keeps one scene's objects out of the next one's lines.
    engine::Engine e;
    // Read while built and before anything is woken (the scope is left without a commit).
    engine::Engine::BuildScope built_not_woken(e);
    library.build(e, scene);
    SceneDigest d{scene, {}, {}};
    e.for_each_object([&](engine::SceneObject& o) { d.lines.push_back(object_line(o)); });
    d.hash = hash_of(d.lines);
    digests.push_back(std::move(d));
  }
  engine::Log::set_sink(std::move(previous));
  return digests;
}

int print_digests(const std::filesystem::path& content, bool detail, std::ostream& out) {
  std::vector<SceneDigest> digests;
  try {
    digests = digest_scenes(content);
  } catch (const engine::SceneError& e) {
    for (auto& p : e.problems()) out << p << '\n';
    return 1;
  }
  for (const auto& d : digests) {
    out << d.scene << '\t' << d.lines.size() << '\t' << d.hash << '\n';
    if (detail)
      for (const auto& line : d.lines) out << "  " << line << '\n';
  }
  return 0;
}

}  // namespace runner
