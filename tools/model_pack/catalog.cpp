/*
 * Reads furniture catalogs in three steps: ZipArchive extracts an entry's bytes, parse_properties
 * turns the listing's text into a key-value map, and catalog_entries groups the numbered keys into
 * one record per piece of furniture. Archive lookups go through normalise_path and a lower-case
 * index, so callers may pass paths with backslashes, ".." or different case.
 */
#include "tools/model_pack/catalog.hpp"

#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace model_pack {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Encodes one code of at most four hex digits, so three bytes are enough. For example 0xE9 becomes
// C3 A9, and 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

ZipArchive::ZipArchive(const std::string& path) {
  zip_ = unzOpen(path.c_str());
  if (!zip_) throw std::runtime_error("cannot open catalog " + path);
  // Indexes every entry once, lower-case name to stored name. When two names differ only in case,
  // emplace keeps the first.
  for (int r = unzGoToFirstFile(zip_); r == UNZ_OK; r = unzGoToNextFile(zip_)) {
    char name[1024];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip_, &info, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK)
      lower_to_name_.emplace(lower(name), name);
  }
}

ZipArchive::~ZipArchive() {
  if (zip_) unzClose(zip_);
}

std::optional<std::string> ZipArchive::resolve(const std::string& name) const {
  auto it = lower_to_name_.find(lower(normalise_path(name)));
  if (it == lower_to_name_.end()) return std::nullopt;
  return it->second;
}

bool ZipArchive::contains(const std::string& name) const {
  return resolve(name).has_value();
}

// Moves the current-entry position of the shared zip handle, which is why it is not const and why
// two reads of one archive must not overlap.
std::optional<std::vector<char>> ZipArchive::read(const std::string& name) {
  const auto real = resolve(name);
  // The 1 asks for a case-sensitive search, which works because resolve() has already returned the
  // name as stored.
  if (!real || unzLocateFile(zip_, real->c_str(), 1) != UNZ_OK) return std::nullopt;
  unz_file_info info;
  if (unzGetCurrentFileInfo(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return std::nullopt;
  if (unzOpenCurrentFile(zip_) != UNZ_OK) return std::nullopt;
  std::vector<char> bytes(info.uncompressed_size);
  // An entry of zero bytes gives an empty vector, not nullopt, and skips the read because there is
  // no buffer to fill.
  const int got = bytes.empty()
                      ? 0
                      : unzReadCurrentFile(zip_, bytes.data(), static_cast<unsigned>(bytes.size()));
  unzCloseCurrentFile(zip_);
  // A short read counts as a failure, so callers never get a partly filled buffer.
  if (got < 0 || static_cast<std::size_t>(got) != bytes.size()) return std::nullopt;
  return bytes;
}

std::map<std::string, std::string> parse_properties(const std::string& text) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#' || line[start] == '!') continue;
    std::string key, value;
    bool in_key = true;
    for (std::size_t i = start; i < line.size(); ++i) {
      char c = line[i];
      // Characters go to the key until the first unescaped '=' or ':'; later ones belong to the
      // value, so "a=b=c" gives key "a" and value "b=c".
      std::string& to = in_key ? key : value;
      if (c == '\\' && i + 1 < line.size()) {
        const char e = line[++i];
        if (e == 'u' && i + 4 < line.size()) {
          append_utf8(to, static_cast<unsigned>(std::stoul(line.substr(i + 1, 4), nullptr, 16)));
          // Leaves `i` on the last hex digit, and the loop's own increment steps past it.
          i += 4;
        } else {
          to += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
      } else if (in_key && (c == '=' || c == ':')) {
        in_key = false;
      } else {
        to += c;
      }
    }
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    // A line without a separator is dropped, and a repeated key keeps its last value.
    if (!in_key) out[key] = value;
  }
  return out;
}

std::map<std::string, CatalogEntry> catalog_entries(
    const std::map<std::string, std::string>& props) {
  std::map<std::string, CatalogEntry> out;
  for (const auto& [key, value] : props) {
    if (key.rfind("id#", 0) != 0) continue;
    // The number after "id#" ties an entry's keys together: "id#12" goes with "name#12",
    // "width#12" and so on.
    const std::string n = key.substr(3);
    auto get = [&](const std::string& field) {
      auto it = props.find(field + "#" + n);
      return it == props.end() ? std::string() : it->second;
    };
    CatalogEntry e;
    // Keeps what follows the last '#', so "Name#door" gives "door"; a value without '#' is kept
    // whole.
    e.id = value.substr(value.rfind('#') == std::string::npos ? 0 : value.rfind('#') + 1);
    e.name = get("name");
    e.model = get("model");
    e.creator = get("creator");
    try {
      // std::stof throws on the empty string that get() returns for an absent field, which leads
      // to the skip below.
      e.width = std::stof(get("width"));
      e.depth = std::stof(get("depth"));
      e.height = std::stof(get("height"));
    } catch (const std::exception&) {
      continue;  // an entry without dimensions cannot be placed
    }
    std::istringstream rot(get("modelRotation"));
    float r[9];
    int count = 0;
    while (count < 9 && rot >> r[count]) ++count;
    // Fewer than nine readable numbers leave the identity rotation in place.
    if (count == 9) std::copy(r, r + 9, e.rotation);
    out[e.id] = e;
  }
  return out;
}

// A ".." with nothing left to remove is ignored, so the result never climbs above the root:
// "/a/../../b.obj" becomes "b.obj".
std::string normalise_path(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::vector<std::string> parts;
  std::istringstream in(p);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

}  // namespace model_pack
