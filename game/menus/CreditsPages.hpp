#pragma once
// The Credits panel: the entries of the game's credits (CREDITS.md, a scene document) shown a
// page at a time, so that every one stays readable on a phone. Each table row of the file is an
// entry (its file or model, creator and licence); each "##" heading starts a section whose name
// heads the pages that show it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

namespace credits {

struct Entry {
  std::string section;  // the heading above the entry's table
  std::string what;     // the file, model or font
  std::string creator;
  std::string licence;
};

// The entries of a credits file: one per table row (header and separator rows skipped), with the
// columns named "creator" and "licence" (the first column is what is credited). Markdown code
// marks are dropped.
std::vector<Entry> parse(std::string_view markdown);

// One page's text: its section(s) and "what: creator (licence)" lines.
std::vector<std::string> pages(const std::vector<Entry>& entries, int entries_per_page);

}  // namespace credits

class CreditsPages : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CreditsPages";

  std::string document = "Credits";  // the scene document to show
  int entriesPerPage = 6;
  engine::Handle<engine::Text> PageText;
  engine::Handle<engine::Text> PageNumberText;

  void on_enable() override;
  void NextPage();
  void PreviousPage();
  int page() const { return page_; }
  int page_count() const { return static_cast<int>(pages_.size()); }

  static void describe(engine::TypeBuilder<CreditsPages>& t);

 private:
  void show();
  std::vector<std::string> pages_;
  int page_ = 0;
};
