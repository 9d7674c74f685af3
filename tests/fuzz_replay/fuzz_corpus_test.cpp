// Every input the fuzzers kept (fuzz/corpus/<target>), fed through the fuzz target itself on
// every change: the target's checks hold and it returns 0. A broken check aborts the program
// with "broken: <what>" after the input's name; in the sanitizer build a memory fault does the
// same. The inputs are the ones that once broke a target or reach a bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_target.hpp"

namespace {

struct KeptInputs {
  const char* folder;
  cafe_fuzz::Target target;
};

TEST(FuzzCorpus, EveryKeptInputPassesItsTargetsChecks) {
  const KeptInputs targets[] = {
      {"fuzz/corpus/feed", cafe_fuzz::feed_body},
      {"fuzz/corpus/picture", cafe_fuzz::picture_bytes},
      {"fuzz/corpus/request", cafe_fuzz::request_line},
      {"fuzz/corpus/scene", cafe_fuzz::scene_file},
      {"fuzz/corpus/model_texture", cafe_fuzz::model_texture},
      {"fuzz/corpus/replay", cafe_fuzz::replay_file},
  };
  for (const KeptInputs& t : targets) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(t.folder)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      // Named before the call: a broken check ends the program without a test report.
      std::fprintf(stderr, "%s\n", entry.path().c_str());
      EXPECT_EQ(t.target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
      ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no kept inputs in " << t.folder;
  }
}

}  // namespace
