/*
 * Turns a Markdown credits document into pages of plain text and shows one page at a time. When
 * the panel opens, on_enable looks the document up by name, parse reads its table rows into
 * entries, and pages joins those into finished strings. NextPage and PreviousPage then only move
 * page_ and call show, which writes the page and its number to the labels.
 */
#include "game/menus/CreditsPages.hpp"

#include <algorithm>
#include <cctype>

#include "platform/engine/data/sprite_style.hpp"

namespace credits {
namespace {

// The cast matters because std::isspace is undefined for negative char values, which the bytes of
// accented letters can be.
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Trims after dropping the marks, since spaces just inside them only then reach the ends.
std::string plain(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '`'), s.end());
  return trim(s);
}

// Splits "| a | b |" into "a" and "b". A line that does not start with a bar, or is a lone bar,
// gives no cells, which parse takes as the end of a table.
std::vector<std::string> cells(std::string_view row) {
  std::vector<std::string> out;
  std::string t = trim(row);
  if (t.size() < 2 || t.front() != '|') return out;
  t = t.substr(1);
  if (!t.empty() && t.back() == '|') t.pop_back();
  std::size_t start = 0;
  // Runs one step past the last character so that the last cell is stored too. Empty cells are
  // kept, so later columns still line up with their header.
  for (std::size_t i = 0; i <= t.size(); ++i)
    if (i == t.size() || t[i] == '|') {
      out.push_back(plain(t.substr(start, i - start)));
      start = i + 1;
    }
  return out;
}

// A row of blank cells also passes, since an empty cell holds no other character.
bool separator(const std::vector<std::string>& row) {
  for (const auto& c : row)
    if (c.find_first_not_of("-: ") != std::string::npos) return false;
  return !row.empty();
}

std::string lower(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

}  // namespace

std::vector<Entry> parse(std::string_view markdown) {
  std::vector<Entry> entries;
  std::string section;
  std::vector<std::string> header;  // the current table's column names, lower case
  bool header_next = true;
  std::size_t pos = 0;
  while (pos <= markdown.size()) {
    std::size_t end = markdown.find('\n', pos);
    if (end == std::string_view::npos) end = markdown.size();
    const std::string line = trim(markdown.substr(pos, end - pos));
    pos = end + 1;
    if (line.rfind("## ", 0) == 0) {
      section = plain(line.substr(3));
      header_next = true;
      continue;
    }
    auto row = cells(line);
    if (row.empty()) {
      header_next = true;  // a table ends at the first line that is not a row
      continue;
    }
    if (header_next) {
      header.clear();
      for (auto& c : row) header.push_back(lower(c));
      header_next = false;
      continue;
    }
    if (separator(row)) continue;
    Entry e;
    e.section = section;
    e.what = row[0];
    // Stops at the shorter of the two rows: cells without a heading are dropped, and missing cells
    // leave their field empty.
    for (std::size_t i = 1; i < row.size() && i < header.size(); ++i) {
      if (header[i] == "creator") e.creator = row[i];
      if (header[i] == "licence" || header[i] == "license") e.licence = row[i];
    }
    if (!e.what.empty()) entries.push_back(std::move(e));
    if (end == markdown.size()) break;
  }
  return entries;
}

std::vector<std::string> pages(const std::vector<Entry>& entries, int entries_per_page) {
  // At least 1, or the loop below would never advance. With 6 a page, 13 entries give pages of 6,
  // 6 and 1.
  const std::size_t per_page = static_cast<std::size_t>(std::max(1, entries_per_page));
  std::vector<std::string> out;
  for (std::size_t first = 0; first < entries.size(); first += per_page) {
    // The section starts empty on each page, so one that runs on from the page before has its
    // heading repeated.
    std::string text, section;
    for (std::size_t i = first; i < std::min(entries.size(), first + per_page); ++i) {
      const Entry& e = entries[i];
      if (e.section != section) {
        section = e.section;
        text += (text.empty() ? "" : "\n") + section + "\n";
      }
      std::string line = e.what;
      if (!e.creator.empty()) line += ": " + e.creator;
      if (!e.licence.empty()) line += " (" + e.licence + ")";
      text += line + "\n";
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace credits

void CreditsPages::on_enable() {
  // Read each time the panel opens: the scene's documents are loaded with the scene.
  const auto& documents = engine::scene_documents();
  auto it = documents.find(document);
  pages_ = credits::pages(
      it == documents.end() ? std::vector<credits::Entry>{} : credits::parse(it->second),
      entriesPerPage);
  if (pages_.empty()) pages_.push_back("The credits cannot be read.");
  page_ = 0;
  show();
}

void CreditsPages::NextPage() {
  if (page_ + 1 < page_count()) ++page_;
  show();
}

void CreditsPages::PreviousPage() {
  if (page_ > 0) --page_;
  show();
}

void CreditsPages::show() {
  // With no pages the upper bound below would be -1, and std::clamp needs it not to be under the
  // lower one.
  if (pages_.empty()) return;
  page_ = std::clamp(page_, 0, page_count() - 1);
  if (auto* text = PageText.get()) text->text = pages_[static_cast<std::size_t>(page_)];
  if (auto* number = PageNumberText.get())
    number->text = std::to_string(page_ + 1) + " / " + std::to_string(page_count());
}

void CreditsPages::describe(engine::TypeBuilder<CreditsPages>& t) {
  t.field("document", &CreditsPages::document)
      .field("entriesPerPage", &CreditsPages::entriesPerPage)
      .field("PageText", &CreditsPages::PageText)
      .field("PageNumberText", &CreditsPages::PageNumberText)
      .op("NextPage", &CreditsPages::NextPage)
      .op("PreviousPage", &CreditsPages::PreviousPage);
}
