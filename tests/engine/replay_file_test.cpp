// The replay file as outside input: what the recorder writes reads back record for record, and a
// damaged, cut or hostile file is refused whole with a reason, whatever its bytes claim.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/replay_format.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using engine::replay::Tag;
using engine::replay::Writer;

// The range constructor copies zero bytes like any others, so the text is exactly as long as the
// byte list.
std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A file of the given records with a sound check: only the records' own faults can refuse it.
std::string sealed(const std::function<void(Writer&)>& records, std::uint64_t frames,
                   const std::string& header = R"({"content":"x"})") {
  Writer w;
  w.bytes().assign(engine::replay::kMagic.begin(), engine::replay::kMagic.end());
  w.byte(1);
  w.byte(0);
  w.text(header);
  records(w);
  // The end record holds the frame count the caller gives, not one worked out from the records, so
  // a case can write one frame and claim two.
  w.tag(Tag::End);
  w.varint(frames);
  w.u64(0);
  w.varint(0);
  w.byte(0);
  // The check covers all that stands before it: the hash is worked out over the bytes so far, and
  // then its own eight bytes are appended. A byte written after this call would not be covered.
  w.u64(engine::replay::fnv1a(as_text(w.bytes())));
  return as_text(w.bytes());
}

// Magic, version and whatever `rest` writes, with a sound check and no end record of its own.
std::string unended(const std::function<void(Writer&)>& rest) {
  // The header is left to `rest` as well, so a case can claim a false header length. A case that
  // needs a sound header has to begin with one itself.
  Writer w;
  w.bytes().assign(engine::replay::kMagic.begin(), engine::replay::kMagic.end());
  w.byte(1);
  w.byte(0);
  rest(w);
  w.u64(engine::replay::fnv1a(as_text(w.bytes())));
  return as_text(w.bytes());
}

class ReplayRecorderTest : public cafe_test::EngineTest {};

TEST_F(ReplayRecorderTest, WhatIsRecordedReadsBackInOrderWithItsFrames) {
  // The 3 shows in the expected records as a checkpoint, tag 11, after frame 3 and again after
  // frame 6.
  engine::ReplayRecorder recorder({{"content", "test"}}, {std::size_t{1} << 20, 3});
  engine().set_replay_recorder(&recorder);
  // Play sits one level below Canvas, which is why its click is expected with an address of size
  // 2.
  auto& button_object = engine().create_object("Canvas");
  auto& button = *engine().create_object("Play", &button_object).add_component<engine::Button>();
  frames(1);
  button.Click();                      // outside a frame: recorded, before frame 2
  frames(4);                           // four equal steps: one frame and a run of three
  engine::Screen::set_size(390, 844);  // a change of screen
  engine::Screen::set_size(390, 844);  // the same again: nothing new
  frames(1, 0.02);                     // another step
  // The recorder is a local and goes away before the fixture's engine does, so the engine has to
  // let go of it first.
  engine().set_replay_recorder(nullptr);

  std::string problem;
  auto file = engine::replay::parse(as_text(recorder.file()), problem);
  ASSERT_TRUE(file) << problem;
  EXPECT_EQ(file->frames, 6u);
  EXPECT_EQ(file->header["content"], "test");
  std::vector<std::string> seen;
  engine::replay::RecordReader reader(*file);
  engine::replay::Record r;
  while (reader.next(r)) {
    // A run carries the number of its first frame and the records after it the last frame played:
    // "3@2 x2" covers frames 2 and 3, so the checkpoint behind it reads 3, and "3@4 x2" brings the
    // screen change to frame 5.
    std::string line = std::to_string(static_cast<int>(r.tag)) + "@" + std::to_string(r.frame);
    if (r.tag == Tag::Control) line += " click " + std::to_string(r.address.size());
    if (r.tag == Tag::FrameRepeat) line += " x" + std::to_string(r.repeat);
    if (r.tag == Tag::Service) line += " " + r.text;
    seen.push_back(line);
  }
  EXPECT_TRUE(reader.problem().empty()) << reader.problem();
  // Frame 1 as its own step, the click after it, frames 2-5 as runs of the same step cut by the
  // checkpoint after frame 3, the screen change before frame 6, and frame 6 in microseconds.
  EXPECT_EQ(seen, (std::vector<std::string>{"1@1", "7@1 click 2", "3@2 x2", "11@3", "3@4 x2",
                                            "8@5 390x844", "2@6", "11@6"}));
}

TEST_F(ReplayRecorderTest, OnlyTheOutermostInputOutsideAFrameIsRecorded) {
  engine::ReplayRecorder recorder({{"content", "test"}}, {});
  engine().set_replay_recorder(&recorder);
  auto& slider = *engine().create_object("Volume").add_component<engine::Slider>();
  auto& button = *engine().create_object("Play").add_component<engine::Button>();
  // The button's own handler moves the slider: played again by the click, so not kept twice.
  button.clicked.connect([&] { slider.set_value(0.5f); });
  // Taken after the objects are made and the handler is connected, so the differences below count
  // input alone.
  const std::size_t before = recorder.record_bytes();
  button.Click();
  const std::size_t one_click = recorder.record_bytes() - before;
  slider.set_value(0.25f);
  EXPECT_GT(recorder.record_bytes() - before, one_click) << "a slider moved on its own is kept";
  engine().set_replay_recorder(nullptr);
  std::string problem;
  auto file = engine::replay::parse(as_text(recorder.file()), problem);
  ASSERT_TRUE(file) << problem;
  engine::replay::RecordReader reader(*file);
  engine::replay::Record r;
  std::vector<int> controls;
  while (reader.next(r))
    if (r.tag == Tag::Control) controls.push_back(static_cast<int>(r.control));
  // Control 0 is the click and 1 the slider set by hand afterwards. Had the handler's own move
  // been kept too, the list would hold a third entry.
  EXPECT_EQ(controls, (std::vector<int>{0, 1}));
}

TEST(ReplayFile, DamagedCutAndHostileFilesAreRefusedWithAReason) {
  const std::string good = sealed(
      [](Writer& w) {
        w.tag(Tag::FrameMicros);
        w.varint(16667);
      },
      1);
  std::string problem;
  ASSERT_TRUE(engine::replay::parse(good, problem)) << problem;

  std::string flipped = good;
  // One flipped bit in the middle is enough: the check at the end no longer fits the bytes before
  // it.
  flipped[good.size() / 2] ^= 0x20;
  std::string old_version = good;
  // This edit spoils the check as well, yet the expected reason is the version. The parser
  // therefore has to look at the version before it compares the check.
  old_version[8] = 7;

  const struct {
    const char* what;
    std::string bytes;
    const char* refusal;
  } cases[] = {
      {"nothing", "", "not a replay"},
      {"another file", "PNG\r\n\x1a\n........", "not a replay"},
      {"a changed byte", flipped, "damaged"},
      {"the last bytes cut", good.substr(0, good.size() - 3), "damaged"},
      {"another version", old_version, "version 7"},
      {"a header longer than the file", unended([](Writer& w) { w.varint(5000), w.text("{}"); }),
       "the header runs past the end"},
      {"no end record", unended([](Writer& w) {
         w.text("{}");
         w.tag(Tag::FrameMicros);
         w.varint(1);
       }),
       "cut short"},
      {"a header that is no object", sealed([](Writer&) {}, 0, "[1,2]"), "not a JSON object"},
      {"a header nested 10000 deep", sealed([](Writer&) {}, 0, std::string(10000, '[')),
       "not a JSON object"},
      {"a text that claims 2^40 bytes",
       sealed(
           [](Writer& w) {
             w.tag(Tag::Request);
             // The refusal has to come from the claimed length itself, which is over the limit for
             // a text. The next case claims 100, within that limit, but has one byte of text and
             // the end record behind it.
             w.varint(std::uint64_t{1} << 40);
           },
           0),
       "more than"},
      {"a text that runs past the end",
       sealed(
           [](Writer& w) {
             w.tag(Tag::Request);
             w.varint(100);
             w.byte('{');
           },
           0),
       "past the end"},
      {"a varint of eleven bytes",
       sealed(
           [](Writer& w) {
             w.tag(Tag::FrameRepeat);
             // Each 0xff says that another byte follows. At seven bits a byte, ten bytes already
             // cover 64 bits, so the eleventh can't belong to a valid number.
             for (int i = 0; i < 11; ++i) w.byte(0xff);
           },
           0),
       "too"},
      {"an axis that names no name",
       sealed(
           [](Writer& w) {
             w.tag(Tag::Axis);
             w.varint(3);
             w.f32(1.0f);
           },
           0),
       "names name 3 of 0"},
      {"a value that is not a number",
       sealed(
           [](Writer& w) {
             // The name record makes index 0 valid, so the value is the one thing wrong with the
             // axis record.
             w.tag(Tag::Name);
             w.text("Use");
             w.tag(Tag::Axis);
             w.varint(0);
             w.byte(3);
             w.u32(0x7fc00000);  // NaN
           },
           0),
       "not a finite number"},
      {"a run of frames before any frame",
       sealed(
           [](Writer& w) {
             // A run repeats the step of the frame before it, and here there is none. The end
             // record agrees on 5 frames, so the count is not at fault.
             w.tag(Tag::FrameRepeat);
             w.varint(5);
           },
           5),
       "before any frame"},
      {"a run of four billion frames",
       sealed(
           [](Writer& w) {
             w.tag(Tag::FrameMicros);
             w.varint(1);
             w.tag(Tag::FrameRepeat);
             // 2^33 is 8,589,934,592. Cut to 32 bits it would be 0, so the limit has to be held
             // against the full number.
             w.varint(std::uint64_t{1} << 33);
           },
           0),
       "more than"},
      {"a time step of an hour",
       sealed(
           [](Writer& w) {
             w.tag(Tag::FrameRaw);
             w.f64(3600.0);
           },
           1),
       "outside 0 to 10 seconds"},
      {"a control deeper than any scene",
       sealed(
           [](Writer& w) {
             w.tag(Tag::Control);
             w.byte(0);
             // Control 0 is a known control, and no address entries follow the length, so the
             // length alone must be enough to refuse the record.
             w.varint(1000000);
           },
           0),
       "an object's address"},
      {"an unknown control", sealed([](Writer& w) { w.tag(Tag::Control), w.byte(99); }, 0),
       "unknown control"},
      {"an unknown service", sealed([](Writer& w) { w.tag(Tag::Service), w.byte(42); }, 0),
       "unknown service"},
      {"an unknown record", sealed([](Writer& w) { w.byte(200); }, 0), "unknown record"},
      {"a checkpoint for a frame not played",
       sealed(
           [](Writer& w) {
             w.tag(Tag::Checkpoint);
             w.varint(9);
             for (int i = 0; i < 6; ++i) w.u32(0);
           },
           0),
       "checkpoint names frame 9"},
      {"an end that miscounts the frames",
       sealed(
           [](Writer& w) {
             w.tag(Tag::FrameMicros);
             w.varint(5);
           },
           2),
       "says it holds 2 frames but holds 1"},
      {"257 names",
       sealed(
           [](Writer& w) {
             // The names run from axis0 to axis256, all different; the last one goes past the
             // limit of 256.
             for (int i = 0; i < 257; ++i) {
               w.tag(Tag::Name);
               w.text("axis" + std::to_string(i));
             }
           },
           0),
       "more than 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh text for each row, so a reason left by the row before can't satisfy the search
    // below.
    std::string why;
    EXPECT_FALSE(engine::replay::parse(c.bytes, why));
    EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
  }
}

}  // namespace
