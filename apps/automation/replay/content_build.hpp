#pragma once
// The content build: one name for the exact content a run plays, so a replay of other content is
// refused instead of played to a different end.
#include <filesystem>
#include <string>

namespace runner {

// "content-" and 16 hex digits of a digest over every regular file under `content` (its path
// from the folder and its bytes, in path order). Files that cannot be read count by name alone.
std::string content_build(const std::filesystem::path& content);

}  // namespace runner
