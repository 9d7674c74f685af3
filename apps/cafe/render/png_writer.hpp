#pragma once
// PNG files of what the window shows.
#include <filesystem>

#include "apps/cafe/render/renderer.hpp"

namespace cafe_app {

bool write_png(const std::filesystem::path& file, const Picture& picture);

}  // namespace cafe_app
