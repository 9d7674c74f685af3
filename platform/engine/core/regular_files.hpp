#pragma once
// Opening the files the game reads and writes so that an odd file in a file's place (a FIFO, a
// folder, a device, a link) can neither hang the game nor be written through:
//
//   - every open is non-blocking (a FIFO with no writer answers at once instead of waiting for
//     one), and the open file is checked to be a regular file before a byte is read or written;
//   - where the game writes, a symbolic link in the file's place is not followed, so the game
//     never appends to or cuts a file outside its folder;
//   - what is refused gets a message that names the kind of file found.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Opens `file` with `flags` (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...; O_NONBLOCK and
// O_CLOEXEC are added, and O_NOFOLLOW when the flags write). Returns a blocking descriptor of a
// regular file, or -1 with `problem` set ("is not a regular file (a FIFO)", "is a folder, not a
// file", "is a symbolic link, which is not followed where the game writes", "cannot be read: no
// such file", "cannot be read: Permission denied"); errno is then the open's own (EINVAL for a
// file that opened but is not regular).
int open_regular_file(const std::filesystem::path& file, int flags, mode_t mode,
                      std::string& problem);

// The whole of a regular file of at most `max_bytes`; nullopt with `problem` set otherwise
// ("is larger than 8 MB", the problems of open_regular_file).
std::optional<std::string> read_regular_file(const std::filesystem::path& file,
                                             std::size_t max_bytes, std::string& problem);

// For a file that a library opens itself (the preference store's database): why it must not be
// opened, or nullopt when it is a regular file or is not there yet. Nothing is opened for long
// and nothing blocks.
std::optional<std::string> unusable_file_problem(const std::filesystem::path& file);

}  // namespace engine
