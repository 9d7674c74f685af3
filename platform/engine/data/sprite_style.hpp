#pragma once
// The interface look of a scene's sprite (rounded corners, outline, a picture, a turning model)
// and the text documents a scene names, read from scene data. Pictures are PNG or JPEG files
// under the content folder's "pictures" folder; documents are text files of the game's folder
// (the content folder's parent), such as its credits.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/components/rendering.hpp"

namespace engine {

// The largest picture a sprite may name, a side in pixels.
inline constexpr int kMaxSpritePicturePixels = 1024;

// The content folder a scene file belongs to: the folder above its "scenes" folder (empty when
// the file lies under none).
std::filesystem::path content_folder_of(const std::filesystem::path& scene_file);

// Reads the style keys of one entry of a scene's "sprites" ("corner", "border", "picture",
// "pictureRect", "pictureColor", "pictureBack", "model", "turn") into `sprite`; the picture is
// decoded from `content`/pictures. Problems are added in the form "what: why".
void read_sprite_style(const nlohmann::json& entry, const std::filesystem::path& content,
                       Sprite& sprite, std::vector<std::string>& problems);

// The text documents of the running scenes by id (a scene's "documents": [{"id", "file"}], the
// file relative to the content folder and inside the game's folder). A file that does not exist
// is no problem of the scene: its document is then absent and its readers say so.
std::map<std::string, std::string>& scene_documents();
void read_scene_documents(const nlohmann::json& list, const std::filesystem::path& content,
                          std::vector<std::string>& problems);

// Whether `name`, a relative path taken from `start` (default: `folder`), ends inside `folder`
// (no absolute path, no link leading out). Returns the problem, or "" when the file may be read.
// `allow_up` lets the path climb with ".." as long as it ends inside `folder`; `folder_name` is
// how the problem names the folder.
std::string path_inside_problem(const std::filesystem::path& folder, const std::string& name,
                                bool allow_up, const std::filesystem::path& start = {},
                                const std::string& folder_name = "its folder");

}  // namespace engine
