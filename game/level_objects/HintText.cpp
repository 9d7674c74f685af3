/*
 * Looks up the step list for the current level in a fixed table and puts it in the hint panel. The
 * position in the table is the level index, so the order of the entries matters. Neighbouring
 * string literals join into one entry: a comma lost between two hints merges them and shifts every
 * later hint down by one.
 */
#include "game/level_objects/HintText.hpp"

#include <array>

#include "game/level_objects/level_sounds.hpp"

namespace {
// The texts are the game's own, spelling included ("Morque", "1:" in index 4, the two blanks in
// "Enter Code  for Kitchen Door").
constexpr std::array<const char*, 15> kHints = {
    "1 : Find the Key near the Morque.\n2 : Open The Door.",
    "1 : Find the Store Room\n2 : Find the Torch on Shelf.",
    "1 : Get the CrowBar From Last Room Near Stairs.\n2 : Break The Pipe in Store Room.",
    "1 : Hit the Guard.",
    "1: Use Stairs.\n2 : Go to Theater Room near Washroom.",
    "1 : Follow the Nurse.\n2 : Take First Left Before Security Room.\n3 : Go To Security Room\n4 "
    ": "
    "Hide Behind The Reception",
    "1 : Go To Kitchen using Cafeteria's window.\n2 : Stand on the Window.",
    "1 : Go To Kitchen Room\n2 : Go To Security Code Machine\n3 : Find The Written Code at the End "
    "of "
    "the Kitchen Room\n4 : Solve the Pipe Puzzle Connecting the Pipes For Water Flow\n5 : Enter "
    "Code  "
    "for Kitchen Door",
    "1 : Go To UpStairs and went to Operation Room\n2 : Get the Surgical Knife from Medical "
    "Rack\n3 : "
    "Go To Kitchen near 1st Floor Washroom\n4 : Go To Kitchen & Hit the Warden",
    "1 : Go To Warden Room near Ground Floor Kitchen.\n2 : Get the Paper From Table",
    "1 : Go To Laundry Room near Ground Floor Washroom.\n2 : Get the Clothes From Trash Can",
    "1 : Go To 1st Floor Washroom.\n2 : Hit the Guard with the Crowbar",
    "1 : Run to the Main Door.",
    "1 : Take the First Right and go to Ambulance.\n2 : Now Take the First Right from Starting "
    "point "
    "and go to the Trash Box.\n3 : Hit the Guards and find the wire from Trash Box.",
    "1 : Hit 3 Guards and go to Ambulance.",
};
}  // namespace

// Valid indexes run from 0 to 14; 15 and -1 both give null. The test is made on the signed value,
// before the cast would turn a negative index into a huge one. The returned text is a literal, so
// callers need not copy or free it.
const char* HintText::hint_for(int level_index) {
  if (level_index < 0 || level_index >= static_cast<int>(kHints.size())) return nullptr;
  return kHints[static_cast<std::size_t>(level_index)];
}

void HintText::on_first_frame() {
  if (!Instance.get()) Instance = engine::Handle<HintText>(this);
  Hint_Text_Handler();
}

// Reads the level index at the time of the call, so calling it again after the index changes
// refreshes the panel.
void HintText::Hint_Text_Handler() {
  GamePlay* gp = level_objects::gameplay();
  if (!gp) return;
  const char* hint = hint_for(gp->currentLevelIndex);
  // A level without a hint leaves the panel's present text in place.
  if (hint && Hint_Text) Hint_Text->text = hint;
}

void HintText::describe(engine::TypeBuilder<HintText>& t) {
  t.field("Hint_Text", &HintText::Hint_Text);
  t.op("Hint_Text_Handler", &HintText::Hint_Text_Handler);
}
