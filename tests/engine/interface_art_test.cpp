// The interface's pictures: the sprites the shipped scenes name are defined, the pictures they
// name decode, the menus' icons are pictures, and a scene can reach neither a picture outside
// content/pictures nor a document outside the game's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/data/scene_pictures.hpp"
#include "platform/engine/data/sprite_style.hpp"
#include "platform/engine/models/model_library.hpp"
#include "tests/support/scene_files.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every sprite definition of the shipped scenes (by scene file) and every sprite an Image names.
struct ShippedSprites {
  // Definitions from the files of one scene are merged under one key; if an id occurs twice, the
  // entry read last stays.
  std::map<std::string, std::map<std::string, json>> defined;  // top-level scene -> id -> entry
  std::vector<std::pair<std::string, std::string>> named;      // top-level scene, sprite id
};

// Maps a file to its scene: content/scenes/MainMenu.json gives "MainMenu" by its stem, while a
// file in content/scenes/Cafe/ gives "Cafe" by its folder.
std::string top_scene(const std::string& file) {
  fs::path p(file);
  return p.parent_path().filename() == "scenes" ? p.stem().string()
                                                : p.parent_path().filename().string();
}

ShippedSprites shipped_sprites() {
  ShippedSprites s;
  // The path is relative, so the tests must run from the folder that holds content. A scene file
  // that is not valid JSON makes the parse below throw, which fails the test.
  for (const auto& entry : fs::recursive_directory_iterator("content/scenes")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const json doc = json::parse(in);
    for (const auto& sp : doc.value("sprites", json::array()))
      s.defined[top_scene(entry.path().string())][sp["id"]] = sp;
  }
  // The sprites an object names: an Image's own, an instance's "set", and what the instance's
  // template (and the templates inside it) writes, which is the scene's sprite too.
  std::function<void(const json&, const std::string&, int)> visit;
  // Kept in a std::function because it calls itself through the template walk below. The scene
  // name is passed down unchanged, so a sprite named deep inside a template still counts for the
  // scene that uses the template.
  visit = [&](const json& o, const std::string& scene, int depth) {
    // This matches a component entry, while the two checks after it look at an instance. One
    // function can serve both because the walk hands it objects of either sort.
    if (o.value("type", "") == "Image" && o.contains("fields") && o["fields"].contains("sprite"))
      s.named.emplace_back(scene, o["fields"]["sprite"].get<std::string>());
    // Only the end of the key is compared, so an override is found whatever path stands before the
    // component's name.
    if (o.contains("set") && o["set"].is_object())
      for (const auto& [key, value] : o["set"].items())
        if (key.ends_with("Image.sprite") && value.is_string())
          s.named.emplace_back(scene, value.get<std::string>());
    // The depth limit ends the walk even if a template contains itself, directly or through
    // another one.
    if (o.contains("template") && o["template"].is_string() && depth < 8) {
      std::ifstream in(fs::path("content/templates") /
                       (o["template"].get<std::string>() + ".json"));
      // With exceptions turned off, a missing or malformed template gives a discarded value. That
      // is not an object, so the template is skipped and adds no names.
      const json templ = json::parse(in, nullptr, false);
      // Visits each JSON object at any nesting, components included, and then goes on into its
      // values. A template named inside this one is opened by visit(), one level deeper.
      std::function<void(const json&)> each = [&](const json& j) {
        if (j.is_object()) visit(j, scene, depth + 1);
        if (j.is_structured())
          for (const auto& child : j) each(child);
      };
      if (templ.is_object()) each(templ["object"]);
    }
  };
  cafe_test::for_each_scene_object("content/scenes", [&](const json& o, const std::string& file) {
    visit(o, top_scene(file), 0);
  });
  return s;
}

TEST(InterfaceArt, EverySpriteAShippedSceneNamesIsDefinedAndItsPictureDecodes) {
  const auto shipped = shipped_sprites();
  // The loop below would pass without checking anything if the walk found no names, so a minimum
  // number of them is required first.
  ASSERT_GT(shipped.named.size(), 50u);
  // The library is shared by the whole process and may already have been filled by another test.
  if (engine::model_library().empty()) engine::model_library().load("content/models/models.json");
  int pictures = 0;
  for (const auto& [scene, id] : shipped.named) {
    SCOPED_TRACE(scene + ": " + id);
    auto defs = shipped.defined.find(scene);
    ASSERT_NE(defs, shipped.defined.end());
    auto def = defs->second.find(id);
    ASSERT_NE(def, defs->second.end()) << "the sprite is not defined in its scene";
    engine::Sprite sprite;
    sprite.name = id;
    std::vector<std::string> problems;
    engine::read_sprite_style(def->second, "content", sprite, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // A sprite may be drawn without a picture, so an icon is required only where the entry names
    // one.
    if (def->second.contains("picture")) {
      ASSERT_TRUE(sprite.style.icon);
      EXPECT_GT(sprite.style.icon->width, 0);
      // Pixels are stored as four bytes each with no padding: a picture of 96 by 96 must hold
      // 36864 bytes.
      EXPECT_EQ(sprite.style.icon->pixels.size(),
                std::size_t(sprite.style.icon->width) * sprite.style.icon->height * 4);
      ++pictures;
    }
    if (!sprite.style.model.empty()) {
      EXPECT_TRUE(engine::model_library().find(sprite.style.model)) << sprite.style.model;
    }
  }
  // Counts uses, not different files: a sprite named by three images adds three.
  EXPECT_GT(pictures, 40);
}

TEST(InterfaceArt, TheMenusAndHudShowTheirIconsAsPictures) {
  // The coin, lock, sound, music, vibration, arrows, play and keys, and the vehicles' models.
  const auto shipped = shipped_sprites();
  // Scene names are the keys made by top_scene(), so they must match the file or folder name
  // exactly, spaces included.
  const std::vector<std::pair<std::string, std::string>> icons = {
      {"MainMenu", "PlayButton"},
      {"MainMenu", "SoundOn"},
      {"MainMenu", "SoundOff"},
      {"MainMenu", "MusicOn"},
      {"MainMenu", "MusicOff"},
      {"MainMenu", "VibrationOn"},
      {"MainMenu", "VibrationOff"},
      {"MainMenu", "ArrowLeft"},
      {"MainMenu", "ArrowRight"},
      {"MainMenu", "LevelLock"},
      {"MainMenu", "LockIcon"},
      {"MainMenu", "CoinBar"},
      {"MainMenu", "SettingsButton"},
      {"MainMenu", "ExitButton"},
      {"Scooter Selection", "CoinBar"},
      {"Scooter Selection", "ArrowLeft"},
      {"Scooter Selection", "ArrowRight"},
      {"Scooter Selection", "LockIcon"},
      {"Cafe", "KeyRed"},
      {"Cafe", "KeyGreen"},
      {"Cafe", "KeyBlue"}};
  for (const auto& [scene, id] : icons) {
    SCOPED_TRACE(scene + ": " + id);
    // Stops here when the id is missing, so that at() on the next line does not throw.
    ASSERT_TRUE(shipped.defined.at(scene).count(id));
    EXPECT_TRUE(shipped.defined.at(scene).at(id).contains("picture"));
  }
  // The six vehicles, Vehicle0 to Vehicle5, are shown by a model, so "model" is asked for here and
  // not "picture".
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(shipped.defined.at("MainMenu").at("Vehicle" + std::to_string(i)).contains("model"))
        << i;
}

class SpritePictureFolder : public ::testing::Test {
 protected:
  // Builds a small game folder with content inside it, and one file above the game folder. The
  // test's name is part of the path so that tests do not share a folder, and leftovers under the
  // same path are removed first.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("cafe-pictures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "game" / "content" / "pictures");
    fs::copy_file("content/pictures/icon-coin.png",
                  root_ / "game" / "content" / "pictures" / "coin.png");
    // The extension is right and the bytes are not, so this file gets past the name checks and
    // fails in decoding.
    std::ofstream(root_ / "game" / "content" / "pictures" / "notes.png") << "not a picture";
    // A real picture, placed beside the pictures folder and not in it, so a refusal must come from
    // its path and not from its contents.
    fs::copy_file("content/pictures/icon-lock-fill.png", root_ / "game" / "content" / "lock.png");
    std::ofstream(root_ / "game" / "CREDITS.md") << "| a | creator |\n";
    std::ofstream(root_ / "outside.md") << "secret";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path content() const { return root_ / "game" / "content"; }
  // Reads one entry against the temporary content folder and returns the problems of that call
  // alone.
  std::vector<std::string> style(const json& entry, engine::Sprite& sprite) {
    std::vector<std::string> problems;
    engine::read_sprite_style(entry, content(), sprite, problems);
    return problems;
  }
  fs::path root_;
};

TEST_F(SpritePictureFolder, APictureAndItsPlacementAreRead) {
  engine::Sprite s;
  auto problems = style({{"picture", "coin.png"},
                         {"corner", 0.25},
                         {"pictureRect", {0.1, -0.2, 0.5, 0.5}},
                         {"pictureColor", "#ff0000ff"},
                         {"pictureBack", {0, 0, 0, 1}},
                         {"model", "bicycle"},
                         {"turn", 30}},
                        s);
  EXPECT_TRUE(problems.empty());
  ASSERT_TRUE(s.style.icon);
  // The coin picture copied in SetUp is 96 pixels wide, so this shows that the file itself was
  // decoded.
  EXPECT_EQ(s.style.icon->width, 96);
  EXPECT_FLOAT_EQ(s.style.corner, 0.25f);
  // A negative offset is accepted, which lets a picture begin outside the sprite's own area.
  EXPECT_FLOAT_EQ(s.style.picture_rect.y, -0.2f);
  EXPECT_FLOAT_EQ(s.style.picture_color.g, 0.0f);
  // The two colours are written differently on purpose, one as a hex string and one as four
  // numbers, and both forms are read.
  EXPECT_FLOAT_EQ(s.style.picture_back.a, 1.0f);
  EXPECT_EQ(s.style.model, "bicycle");
  EXPECT_FLOAT_EQ(s.style.turn_degrees_per_second, 30.0f);
}

TEST_F(SpritePictureFolder, BadPicturesAndStylesAreReportedNotLoaded) {
  // Each entry is wrong in one way and is paired with a part of the message it must give. The
  // absolute path points at a file that exists, so it is refused for being absolute and not for
  // being missing.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"picture", "missing.png"}}, "picture 'missing.png'"},
      {{{"picture", "notes.png"}}, "does not decode"},
      {{{"picture", "../lock.png"}}, "no '..'"},
      {{{"picture", (content() / "lock.png").string()}}, "relative path"},
      {{{"picture", 3}}, "must be a file name"},
      {{{"corner", 0.8}}, "\"corner\""},
      {{{"pictureRect", {0, 0, 0, 1}}}, "\"pictureRect\""},
      {{{"pictureRect", {0, 0, 1}}}, "\"pictureRect\""},
      {{{"pictureBack", "red"}}, "\"pictureBack\""},
      {{{"model", ""}}, "\"model\""},
  };
  for (const auto& [entry, expected] : cases) {
    SCOPED_TRACE(entry.dump());
    engine::Sprite s;
    s.name = "Bad";
    auto problems = style(entry, s);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("sprite 'Bad'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(expected), std::string::npos) << problems[0];
    EXPECT_FALSE(s.style.icon);
  }
}

// A scene that names one picture from hundreds of sprites holds it once, however many scenes
// load; a changed file is decoded anew, and past the scenes' budget a picture is refused.
TEST_F(SpritePictureFolder, OnePictureNamedByManySpritesIsDecodedOnceAndShared) {
  // The count covers the whole process, so the test compares against what was held at the start
  // and does not assume zero.
  const std::size_t held_before = engine::scene_picture_bytes_held();
  std::vector<engine::Sprite> sprites(300);
  for (auto& s : sprites) EXPECT_TRUE(style({{"picture", "coin.png"}}, s).empty());
  for (const auto& s : sprites) {
    ASSERT_TRUE(s.style.icon);
    // Compares the shared handles, not the pixels: two separate decodings of the same file would
    // fail here.
    EXPECT_EQ(s.style.icon, sprites[0].style.icon);
  }
  // One decoded copy takes 96 * 96 * 4 = 36864 bytes, and 300 sprites must add that amount once.
  EXPECT_EQ(engine::scene_picture_bytes_held() - held_before, std::size_t{96} * 96 * 4);

  // The new contents take the old file name, so a lookup by name alone would wrongly return the
  // coin. The 300 sprites keep the old picture alive meanwhile.
  fs::copy_file("content/pictures/icon-lock-fill.png", content() / "pictures" / "coin.png",
                fs::copy_options::overwrite_existing);
  engine::Sprite changed;
  EXPECT_TRUE(style({{"picture", "coin.png"}}, changed).empty());
  ASSERT_TRUE(changed.style.icon);
  EXPECT_NE(changed.style.icon, sprites[0].style.icon);

  // With the budget set to exactly what is held, no room is left for a new picture, whatever its
  // size.
  engine::set_scene_picture_budget(engine::scene_picture_bytes_held());
  fs::copy_file("content/pictures/icon-coin.png", content() / "pictures" / "other.png");
  engine::Sprite refused;
  const auto problems = style({{"picture", "other.png"}}, refused);
  // Put back before the assertions, because a failed ASSERT leaves the test at once and the
  // lowered budget would then stay in force for later tests.
  engine::set_scene_picture_budget(engine::kScenePictureBudgetBytes);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("does not fit"), std::string::npos) << problems[0];
  EXPECT_FALSE(refused.style.icon);
  // The sprites hold the old picture and `changed` holds the new one, so both must be let go
  // before the count can return to its start.
  sprites.clear();
  changed = {};
  EXPECT_EQ(engine::scene_picture_bytes_held(), held_before) << "freed with the last sprite";
}

TEST_F(SpritePictureFolder, DocumentsAreReadFromTheGameFolderOnly) {
  // The documents live in a store shared by the whole process, so entries left by other tests are
  // dropped first.
  engine::scene_documents().clear();
  std::vector<std::string> problems;
  // Paths are taken from the content folder: one step up is still inside the game folder, two
  // steps up is outside it. Of the four entries, "Out" and the one with a numeric id are reported,
  // in that order.
  engine::read_scene_documents(json::parse(R"([{"id": "Credits", "file": "../CREDITS.md"},
      {"id": "Out", "file": "../../outside.md"}, {"id": "Gone", "file": "../none.md"}, {"id": 3}])"),
                               content(), problems);
  // Outside the game's folder is refused; a file that is not there is simply absent.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("document 'Out'"), std::string::npos);
  EXPECT_NE(problems[0].find("outside"), std::string::npos);
  EXPECT_NE(problems[1].find("\"id\""), std::string::npos);
  EXPECT_EQ(engine::scene_documents().at("Credits"), "| a | creator |\n");
  EXPECT_FALSE(engine::scene_documents().count("Out"));
  EXPECT_FALSE(engine::scene_documents().count("Gone"));
  // A folder in a file's place is the scene's fault.
  fs::create_directories(root_ / "game" / "Folder.md");
  problems.clear();
  engine::read_scene_documents(json::parse(R"([{"id": "F", "file": "../Folder.md"}])"), content(),
                               problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("document 'F'"), std::string::npos);
}

}  // namespace
