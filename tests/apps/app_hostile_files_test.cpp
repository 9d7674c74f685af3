// Every opener of the game's files against the odd files someone may leave in a file's place: a
// FIFO nobody writes, a link to a file outside the folder, a folder, a link to /dev/zero, a file
// cut in half, and a bomb (a picture whose data inflates far past its header, or a file far past
// the opener's size bound). Each opener either uses the file or refuses it with a message that
// names what it found; none blocks, none writes through a link, and the run goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "apps/presentation/sound/sound_bank.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/data/json_limits.hpp"
#include "platform/engine/data/scene_pictures.hpp"
#include "platform/engine/data/sprite_style.hpp"
#include "platform/engine/models/model_file.hpp"
#include "platform/engine/persistence/prefs.hpp"
#include "platform/services/local_analytics.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/pictures.hpp"

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A file of `bytes` zeros that takes no disk: past every opener's size bound.
void write_sparse(const fs::path& file, std::size_t bytes) {
  write_bytes(file, "");
  fs::resize_file(file, bytes);
}

std::string one_triangle_mesh() {
  engine::ModelMesh mesh;
  mesh.vertices.resize(3);
  mesh.vertices[1].position.x = 1.0f;
  mesh.vertices[2].position.y = 1.0f;
  mesh.indices = {0, 1, 2};
  mesh.parts.push_back({"Body", glm::vec4(1.0f), "", 0, 3});
  const fs::path scratch = fs::temp_directory_path() / ("triangle-" + std::to_string(getpid()));
  engine::write_model_file(scratch, mesh);
  std::string bytes = file_bytes(scratch);
  fs::remove(scratch);
  return bytes;
}

// The errors the game's log received while `body` ran, the first of them.
std::string first_error_during(const std::function<void()>& body) {
  std::string first;
  engine::Log::set_sink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error && first.empty()) first = std::string(text);
  });
  body();
  engine::Log::set_sink(nullptr);
  return first;
}

// One way into the game's files. `run` uses `file` (inside `folder`) as the game does and
// returns "" when the file was used, else what the game said.
struct Opener {
  const char* name;
  const char* file;  // the file's name in the folder
  std::string good;  // a file this opener uses
  std::function<void(const fs::path& file)> bomb;
  std::function<std::string(const fs::path& folder, const fs::path& file)> run;
};

std::vector<Opener> openers() {
  const std::string picture = file_bytes("content/pictures/icon-coin.png");
  return {
      {"a scene or settings file", "scene.json", R"({"name":"Main","objects":[]})",
       [](const fs::path& f) { write_sparse(f, engine::kMaxContentFileBytes + 1); },
       [](const fs::path&, const fs::path& file) {
         std::string problem;
         auto text = engine::read_content_file(file, problem);
         if (text && engine::parse_bounded_json(*text, problem)) return std::string();
         return problem;
       }},
      {"a scene's picture", "pictures/coin.png", picture,
       [](const fs::path& f) { write_bytes(f, cafe_test::bomb_png(1024, 1024, 200u << 20)); },
       [](const fs::path& folder, const fs::path& file) {
         std::string problem;
         if (auto why = engine::path_inside_problem(folder / "pictures", file.filename().string(),
                                                    false, {}, "content/pictures");
             !why.empty())
           return why;
         auto texture = engine::shared_scene_picture(file, 1024, problem);
         return texture ? std::string() : problem;
       }},
      {"a model's mesh", "bed.mesh", one_triangle_mesh(),
       [](const fs::path& f) { write_sparse(f, engine::kMaxModelFileBytes + 1); },
       [](const fs::path&, const fs::path& file) {
         std::string problem;
         return engine::read_model_file(file, &problem) ? std::string() : problem;
       }},
      {"a model's texture", "bed_0.png", picture,
       [](const fs::path& f) { write_bytes(f, cafe_test::bomb_png(512, 512, 200u << 20)); },
       [](const fs::path&, const fs::path& file) {
         std::string problem;
         return engine::read_model_texture(file, problem) ? std::string() : problem;
       }},
      {"a sound", "click.ogg", file_bytes("third_party/sounds/button_click.ogg"),
       [](const fs::path& f) { write_sparse(f, std::size_t{64} << 20 | 1); },
       [](const fs::path& folder, const fs::path& file) {
         cafe_app::SoundBank bank(44100);
         bank.load({{"clips", {{"click", {{"file", file.filename().string()}}}}}}, folder);
         return bank.problems().empty() ? std::string() : bank.problems()[0];
       }},
      {"the preference store", "prefs.db", "",  // made by the store itself below
       [](const fs::path& f) { write_sparse(f, std::size_t{1} << 30); },
       [](const fs::path& folder, const fs::path&) {
         bool saving = false;
         const std::string error = first_error_during([&] {
           engine::PreferenceStore store(folder);
           store.set_int("Coins", 5);
           saving = store.saving();
         });
         return saving && error.empty() ? std::string() : error;
       }},
      {"the analytics file", "analytics.jsonl", "{\"type\":\"init\"}\n",
       [](const fs::path& f) { write_bytes(f, std::string(1 << 20, 'x')); },
       [](const fs::path& folder, const fs::path&) {
         bool written = false;
         const std::string error = first_error_during([&] {
           services::LocalAnalytics::open(folder);
           services::LocalAnalytics::instance().initialize();
           services::LocalAnalytics::instance().design_event("Menu:Play");
           written = services::LocalAnalytics::close();
         });
         return written ? std::string() : error;
       }},
  };
}

// What each opener says to each odd file: "" when it uses the file, else part of its message.
struct Expected {
  const char* fifo;
  const char* link_out;
  const char* folder;
  const char* dev_zero;
  const char* truncated;
  const char* bomb;
};

const std::map<std::string, Expected>& expectations() {
  static const std::map<std::string, Expected> table = {
      {"a scene or settings file",
       {"(a FIFO)", "", "is a folder", "(a device)", "not valid JSON", "larger than 8 MB"}},
      // Pictures must lie inside content/pictures: a link leading out is refused by its path.
      {"a scene's picture",
       {"(a FIFO)", "leads outside", "is a folder", "leads outside", "does not decode",
        "inflates to more than its 1024x1024 header"}},
      {"a model's mesh",
       {"(a FIFO)", "", "is a folder", "(a device)", "damaged", "larger than 64 MB"}},
      {"a model's texture",
       {"(a FIFO)", "", "is a folder", "(a device)", "does not decode",
        "inflates to more than its 512x512 header"}},
      {"a sound",
       {"(a FIFO)", "", "is a folder", "(a device)", "no Vorbis sound", "larger than 64 MB"}},
      // The store runs in memory when it cannot use its file; a damaged one is moved aside.
      {"the preference store",
       {"(a FIFO)", "symbolic link", "is a folder", "symbolic link", "moved it to", "moved it to"}},
      // The analytics file drops a torn last line and goes on.
      {"the analytics file",
       {"(a FIFO)", "symbolic link", "Is a directory", "symbolic link", "", ""}},
  };
  return table;
}

TEST(HostileFiles, EveryOpenerUsesTheFileOrRefusesItWithAMessageAndNeverBlocks) {
  std::string pattern = (fs::temp_directory_path() / "hostile-files-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  struct Kind {
    const char* name;
    std::function<void(const Opener&, const fs::path& file, const fs::path& outside)> make;
    const char* Expected::*expected;
  };
  const std::vector<Kind> kinds = {
      {"a FIFO", [](const Opener&, const fs::path& f, const fs::path&) { mkfifo(f.c_str(), 0600); },
       &Expected::fifo},
      {"a link out of the folder",
       [](const Opener& o, const fs::path& f, const fs::path& outside) {
         write_bytes(outside, o.good.empty() ? std::string("someone else's\nlast line") : o.good);
         fs::create_symlink(outside, f);
       },
       &Expected::link_out},
      {"a folder",
       [](const Opener&, const fs::path& f, const fs::path&) { fs::create_directory(f); },
       &Expected::folder},
      {"a link to /dev/zero",
       [](const Opener&, const fs::path& f, const fs::path&) {
         fs::create_symlink("/dev/zero", f);
       },
       &Expected::dev_zero},
      {"a file cut in half",
       [](const Opener& o, const fs::path& f, const fs::path&) {
         if (o.good.empty()) {  // the store: a real one, cut
           { engine::PreferenceStore(f.parent_path()).set_int("Coins", 3); }
           fs::remove(f.string() + "-wal");
           fs::resize_file(f, fs::file_size(f) / 2);
           return;
         }
         write_bytes(f, o.good.substr(0, o.good.size() / 2));
       },
       &Expected::truncated},
      {"a bomb", [](const Opener& o, const fs::path& f, const fs::path&) { o.bomb(f); },
       &Expected::bomb},
  };
  int index = 0;
  for (const auto& opener : openers()) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(opener.name) + " as " + kind.name);
      const fs::path folder = root / std::to_string(index++);
      const fs::path file = folder / opener.file;
      const fs::path outside = folder.string() + "-outside";
      fs::create_directories(file.parent_path());
      kind.make(opener, file, outside);
      const std::string outside_before = file_bytes(outside);
      // A child, so that an opener that blocks shows as a child killed by its alarm.
      const auto child = cafe_test::run_in_child(20, [&] { return opener.run(folder, file); });
      if (!child.exited_with(0)) {
        ADD_FAILURE() << "blocked or crashed (status " << child.status << ")";
        continue;
      }
      const std::string expected = expectations().at(opener.name).*kind.expected;
      if (expected.empty())
        EXPECT_EQ(child.text, "") << "the file was refused";
      else
        EXPECT_NE(child.text.find(expected), std::string::npos) << child.text;
      EXPECT_EQ(file_bytes(outside), outside_before) << "the file outside the folder is untouched";
    }
  }
  fs::remove_all(root);
}

}  // namespace
