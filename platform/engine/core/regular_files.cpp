/*
 * Opens files only when they turn out to be regular ones, and explains every refusal in words.
 * read_regular_file() gets its descriptor from open_regular_file(), which opens first and then
 * judges the open descriptor, so the check concerns the very file that will be used.
 * unusable_file_problem() opens nothing and looks at the path alone. Failures travel as text meant
 * to follow a file's name.
 */
#include "platform/engine/core/regular_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

std::string kind_problem(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is not a regular file (a FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is not a regular file (a device)";
  if (S_ISSOCK(mode)) return "is not a regular file (a socket)";
  return "is not a regular file";
}

}  // namespace

// The caller owns the returned descriptor and must close it; on refusal nothing stays open. `mode`
// matters only when `flags` creates the file.
int open_regular_file(const std::filesystem::path& file, int flags, mode_t mode,
                      std::string& problem) {
  const bool writes = (flags & (O_WRONLY | O_RDWR)) != 0;
  flags |= O_NONBLOCK | O_CLOEXEC;
  if (writes) flags |= O_NOFOLLOW;
  const int fd = ::open(file.c_str(), flags, mode);
  if (fd < 0) {
    // Kept because lstat() and strerror() may change errno, while the caller is promised the
    // open's own value.
    const int error = errno;
    // O_NOFOLLOW answers a link with ELOOP: said plainly, as that is the usual cause.
    struct stat link {};
    if (writes && errno == ELOOP && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      problem = "is a symbolic link, which is not followed where the game writes";
    else if (errno == ENXIO)  // a FIFO opened for writing with no reader
      problem = "is not a regular file (a FIFO)";
    else if (errno == ENOENT)
      problem = "cannot be read: no such file";
    else
      problem = std::string("cannot be read: ") + std::strerror(errno);
    errno = error;
    return -1;
  }
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  // fstat() sees what was really opened, so a link followed for reading is judged by its target.
  if (!known || !S_ISREG(info.st_mode)) {
    problem =
        known ? kind_problem(info.st_mode) : std::string("cannot be read: ") + std::strerror(errno);
    ::close(fd);
    errno = known ? EINVAL : errno;
    return -1;
  }
  // Regular files never block; the flag only guarded the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> read_regular_file(const std::filesystem::path& file,
                                             std::size_t max_bytes, std::string& problem) {
  const int fd = open_regular_file(file, O_RDONLY, 0, problem);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> out;
  if (::fstat(fd, &info) != 0) {
    problem = std::string("cannot be read: ") + std::strerror(errno);
  } else if (static_cast<unsigned long long>(info.st_size) > max_bytes) {
    problem = "is larger than " + std::to_string(max_bytes >> 20) + " MB";
  } else {
    // The size is fixed here, so bytes appended during the read are left out. An empty file skips
    // the loop and gives an empty string, not nullopt.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      // A signal interrupted the call before it read anything, so the same range is asked for
      // again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;  // cut short while being read: what is there
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    out = std::move(bytes);
  }
  ::close(fd);
  return out;
}

std::optional<std::string> unusable_file_problem(const std::filesystem::path& file) {
  // lstat() describes a link itself; stat() would describe its target and hide the link.
  struct stat link {};
  if (::lstat(file.c_str(), &link) != 0) return std::nullopt;  // not there: it will be made
  if (S_ISLNK(link.st_mode))
    return "is a symbolic link, which is not followed where the game writes";
  if (!S_ISREG(link.st_mode)) return kind_problem(link.st_mode);
  return std::nullopt;
}

}  // namespace engine
