#pragma once
// The pictures scenes' sprites name, decoded once per file and shared: any number of sprites (in
// any number of scenes) that name one unchanged file hold one texture. The decoded pictures
// alive at once take at most kScenePictureBudgetBytes; a picture past it is refused with a
// problem, as one that does not decode.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/components/rendering.hpp"

namespace engine {

inline constexpr std::size_t kScenePictureBudgetBytes = std::size_t{64} << 20;

// The decoded picture in `file` (PNG or JPEG, at most max_side pixels a side): the texture
// already held for the same file with the same bytes, or a new one. Null with `problem` set
// ("cannot be read: ...", "does not decode: ...", "does not fit: ...").
std::shared_ptr<Texture> shared_scene_picture(const std::filesystem::path& file, int max_side,
                                              std::string& problem);

// The bytes the scenes' pictures alive now hold, and a new limit for them (tests).
std::size_t scene_picture_bytes_held();
void set_scene_picture_budget(std::size_t bytes);

}  // namespace engine
