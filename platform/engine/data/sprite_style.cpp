/*
 * Turns the style keys and the document list of scene JSON into sprite fields and in-memory texts,
 * adding a message to `problems` for what it refuses so that the rest of the scene can still be
 * read. A file name taken from scene data goes through path_inside_problem before the file is
 * opened: pictures must end inside content/pictures, documents inside the parent of the content
 * folder. Loaded documents land in one process-wide map, where a later scene's text replaces an
 * earlier one under the same id.
 */
#include "platform/engine/data/sprite_style.hpp"

#include <algorithm>

#include "platform/engine/data/codec.hpp"
#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/scene_pictures.hpp"

namespace engine {
namespace fs = std::filesystem;

// Climbs from the file's own folder, so the nearest "scenes" wins: for
// game/content/scenes/town/a.json it passes "town", stops at "scenes" and returns game/content. A
// root folder is its own parent, which is why the loop also ends when parent_path changes nothing.
// For the relative path scenes/a.json the result is empty, the same as when no "scenes" is found.
fs::path content_folder_of(const fs::path& scene_file) {
  for (auto dir = scene_file.parent_path(); !dir.empty() && dir != dir.parent_path();
       dir = dir.parent_path())
    if (dir.filename() == "scenes") return dir.parent_path();
  return {};
}

// Resolves both folder and target with weakly_canonical, which follows links in the part that
// exists and accepts a tail that does not, then compares the two. A missing file therefore passes
// here and is left to the caller's own reading step.
std::string path_inside_problem(const fs::path& folder, const std::string& name, bool allow_up,
                                const fs::path& start, const std::string& folder_name) {
  const fs::path relative(name);
  if (name.empty() || relative.is_absolute())
    return "must be a relative path inside " + folder_name;
  // The parts are compared whole, so "a..b.png" is accepted while "a/../b.png" is refused even
  // though it would end inside the folder.
  if (!allow_up)
    for (const auto& part : relative)
      if (part == "..") return "must be a path inside " + folder_name + " (no '..')";
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return "cannot be resolved";
  // The start can lie deeper than the folder that bounds it. With folder game and start
  // game/content, "../CREDITS.md" resolves to game/CREDITS.md and passes, while "../../x" ends
  // above game and is refused.
  const fs::path from = start.empty() ? base : fs::weakly_canonical(start, ec);
  if (ec) return "cannot be resolved";
  const fs::path target = fs::weakly_canonical(from / relative, ec);
  if (ec) return "cannot be resolved";
  // Comparing path parts instead of characters keeps /g/content2/x from counting as inside
  // /g/content. The target is inside when every part of `base` was matched, that is, when `end`
  // reached the end of `base`.
  auto [end, unused] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  if (end != base.end()) return "leads outside " + folder_name;
  return "";
}

namespace {

// Reads `key` of `entry` as a colour into `out` when present.
void read_color(const nlohmann::json& entry, const char* key, Color& out, const std::string& where,
                std::vector<std::string>& problems) {
  if (entry.contains(key) && !decode_color(entry[key], out))
    problems.push_back(where + ": \"" + key + "\" must be [r, g, b, a] or \"#rrggbbaa\"");
}

std::shared_ptr<Texture> read_picture(const fs::path& pictures, const std::string& name,
                                      const std::string& where,
                                      std::vector<std::string>& problems) {
  // The name is checked before it is joined to the folder and opened; a refused name never reaches
  // the picture loader.
  if (std::string why = path_inside_problem(pictures, name, false, {}, "content/pictures");
      !why.empty()) {
    problems.push_back(where + ": picture '" + name + "' " + why);
    return nullptr;
  }
  std::string problem;
  auto texture = shared_scene_picture(pictures / name, kMaxSpritePicturePixels, problem);
  if (!texture) problems.push_back(where + ": picture '" + name + "' " + problem);
  return texture;
}

}  // namespace

// The keys are independent of each other, and an absent one leaves the style as the sprite already
// had it. `sprite.name` must be set before the call, because the messages identify the sprite by
// it.
void read_sprite_style(const nlohmann::json& entry, const fs::path& content, Sprite& sprite,
                       std::vector<std::string>& problems) {
  const std::string where = "sprite '" + sprite.name + "'";
  SpriteStyle& style = sprite.style;
  if (entry.contains("corner")) {
    // The type is tested first because get<float>() throws on a text or a list. A refused value
    // leaves `corner` unchanged rather than clamping it.
    if (!entry["corner"].is_number() || entry["corner"].get<float>() < 0.0f ||
        entry["corner"].get<float>() > 0.5f)
      problems.push_back(
          where + ": \"corner\" must be a number from 0 to 0.5 (a fraction of the shorter side)");
    else
      style.corner = entry["corner"].get<float>();
  }
  read_color(entry, "border", style.border, where, problems);
  read_color(entry, "pictureColor", style.picture_color, where, problems);
  read_color(entry, "pictureBack", style.picture_back, where, problems);
  if (entry.contains("pictureRect")) {
    const auto& r = entry["pictureRect"];
    // Each test runs only while `ok` holds: the size is known before an element is indexed, and
    // the elements are known to be numbers before they are converted. Only width and height have a
    // lower limit; x and y may be negative.
    bool ok = r.is_array() && r.size() == 4;
    for (std::size_t i = 0; ok && i < 4; ++i) ok = r[i].is_number();
    if (ok) ok = r[2].get<float>() > 0.0f && r[3].get<float>() > 0.0f;
    if (!ok)
      problems.push_back(
          where +
          ": \"pictureRect\" must be [x, y, width, height], fractions of the image, sizes above 0");
    else
      style.picture_rect = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(),
                            r[3].get<float>()};
  }
  if (entry.contains("picture")) {
    if (!entry["picture"].is_string()) {
      problems.push_back(where + ": \"picture\" must be a file name");
    } else {
      // The name is stored even when the picture then fails to load, in which case `icon` is null
      // and the reason is in `problems`.
      style.picture = entry["picture"].get<std::string>();
      style.icon = read_picture(content / "pictures", style.picture, where, problems);
    }
  }
  if (entry.contains("model")) {
    if (!entry["model"].is_string() || entry["model"].get<std::string>().empty())
      problems.push_back(where + ": \"model\" must name a model of content/models/models.json");
    else
      style.model = entry["model"].get<std::string>();
  }
  if (entry.contains("turn")) {
    if (!entry["turn"].is_number())
      problems.push_back(where + ": \"turn\" must be degrees per second");
    else
      style.turn_degrees_per_second = entry["turn"].get<float>();
  }
}

// Built on the first call and returned by reference, so callers share the same map and see later
// changes.
std::map<std::string, std::string>& scene_documents() {
  static std::map<std::string, std::string> documents;
  return documents;
}

// Adds to the map without clearing it, so ids from scenes read earlier stay. A refused entry is
// reported and the loop goes on with the next one.
void read_scene_documents(const nlohmann::json& list, const fs::path& content,
                          std::vector<std::string>& problems) {
  if (!list.is_array()) {
    problems.push_back("documents: must be a list of {\"id\", \"file\"}");
    return;
  }
  // The game's folder holds the content folder and the files shipped beside it (CREDITS.md).
  const fs::path from = content.empty() ? fs::path(".") : content;
  // Written as "..", not as parent_path(), because the parent_path() of a plain "content" or "."
  // is empty; path_inside_problem resolves the dots later.
  const fs::path game_folder = from / "..";
  for (const auto& d : list) {
    if (!d.is_object() || !d.contains("id") || !d["id"].is_string() || !d.contains("file") ||
        !d["file"].is_string()) {
      problems.push_back("documents: each document needs an \"id\" and a \"file\"");
      continue;
    }
    const std::string id = d["id"].get<std::string>(), file = d["file"].get<std::string>();
    const std::string where = "document '" + id + "'";
    if (std::string why = path_inside_problem(game_folder, file, true, from, "the game's folder");
        !why.empty()) {
      problems.push_back(where + ": '" + file + "' " + why);
      continue;
    }
    // A document that is not there (a content folder copied on its own) leaves its readers
    // saying so; one that is there but cannot be read is the scene's fault.
    std::error_code ec;
    // With an error code, exists() returns false instead of throwing, so a failed lookup counts as
    // absent too. Erasing the id keeps an earlier scene's text from showing up as this document.
    if (!std::filesystem::exists(from / file, ec)) {
      scene_documents().erase(id);
      continue;
    }
    std::string problem;
    auto text = read_content_file(from / file, problem);
    if (!text) {
      problems.push_back(where + ": '" + file + "' " + problem);
      continue;
    }
    scene_documents()[id] = std::move(*text);
  }
}

}  // namespace engine
