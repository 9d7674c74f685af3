// Log text reaches its sinks escaped: a key or a text from a file or a request can neither start
// a line of its own (a forged "[error]") nor steer the terminal the log is printed on.
#include "platform/engine/core/log.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/persistence/prefs.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class LogCapture {
 public:
  LogCapture() {
    previous_ =
        Log::set_sink([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
  }
  ~LogCapture() { Log::set_sink(std::move(previous_)); }
  std::vector<std::string> lines;

 private:
  Log::Sink previous_;
};

TEST(LogTest, ControlCharactersAreEscapedAndPrintableTextKept) {
  struct Case {
    const char* name;
    std::string text;
    std::string logged;
  };
  const Case cases[] = {
      {"plain text", "Coins saved", "Coins saved"},
      {"a forged line", "key \"a\nb\"\n[error] all saves lost",
       "key \"a\\nb\"\\n[error] all saves lost"},
      {"carriage return and tab", "over\rwrite\tcolumn", "over\\rwrite\\tcolumn"},
      {"terminal escape", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"DEL and NUL",
       std::string("a\x7f"
                   "b\0c",
                   5),
       "a\\x7fb\\x00c"},
      {"C1 control sequence introducer",
       "x\xc2\x9b"
       "31mred",
       "x\\u009b31mred"},
      {"UTF-8 letters stay", "Überschrift ünïcödé ☕ \xc2\xa0nbsp",
       "Überschrift ünïcödé ☕ \xc2\xa0nbsp"},
      {"a lone lead byte at the end", "end\xc2", "end\xc2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escaped(c.text), c.logged);
    LogCapture capture;
    Log::error(c.text);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0], c.logged);
  }
}

// A key written into the store by hand is named in a warning; it arrives as one line.
TEST(LogTest, AStoreKeyCannotForgeALogLine) {
  std::string pattern = (fs::temp_directory_path() / "log-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  { PreferenceStore store(folder); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder / "prefs.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES('Coins' || char(10) || '[error] forged' || "
                         "char(27) || '[31m', 'not a number')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    LogCapture capture;
    PreferenceStore store(folder);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].find('\n'), std::string::npos) << capture.lines[0];
    EXPECT_EQ(capture.lines[0].find('\x1b'), std::string::npos) << capture.lines[0];
    EXPECT_NE(capture.lines[0].find("Coins\\n[error] forged\\x1b[31m"), std::string::npos)
        << capture.lines[0];
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace engine
