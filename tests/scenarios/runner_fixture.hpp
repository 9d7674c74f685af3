#pragma once
// A small content folder for the runner's own protocol tests: scenes made of engine types and the
// first-person kit only, so the tests pin the protocol and not the game's scenes.
#include <string>

#include "tests/scenarios/sim_client.hpp"

namespace cafe_test {

// "MainMenu" of the fixture:
//   Main Camera
//   Canvas (Canvas, CanvasGroup 0.5)
//     OpenButton   (Button -> Panel.set_active(true), Image with sprite KeyRed, fill 0.25, Text
//     "Open") LockedButton (Button, not interactable -> Beep AudioSource.Play) PlayButton   (Button
//     -> Beep AudioSource.Play) RevealButton (Button -> Timer Animation.Play("Reveal")) Panel
//     (inactive): Row (Text "first"), Row (Text "second"), Volume (Slider 0..10 = 3),
//                       CloseButton (Button -> Panel.set_active(false))
//   Beep   (AudioSource, 0.5 s)
//   Timer  (Animation "Reveal", 1 s, at 0.5 s activates Later)
//   Later  (inactive, tag "Waypoint")
//   Player (tag Player: FirstPersonPlayer, BoxCollider, kinematic Rigidbody), child PlayerView
//   Crate  (BoxCollider at z = 10)
//   Zone   (trigger BoxCollider at x = -10)
inline constexpr const char* kFixtureMainMenu = R"({
  "name": "MainMenu",
  "sprites": [{"id": "KeyRed", "color": "#ff0000ff"}],
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"id": "Canvas", "name": "Canvas", "components": [
      {"type": "Canvas", "fields": {"worldCamera": "Main Camera"}},
      {"type": "CanvasGroup", "fields": {"alpha": 0.5}}],
     "children": [
      {"name": "OpenButton", "components": [
        {"type": "Button", "fields": {"onClick": [{"target": "Panel", "op": "set_active", "arg": true}]}},
        {"type": "Image", "fields": {"sprite": "KeyRed", "fillAmount": 0.25, "color": [1, 0.5, 0, 1]}},
        {"type": "Text", "fields": {"text": "Open"}}]},
      {"name": "LockedButton", "components": [
        {"type": "Button", "fields": {"interactable": false,
          "onClick": [{"target": "Beep", "component": "AudioSource", "op": "Play"}]}}]},
      {"name": "PlayButton", "components": [
        {"type": "Button", "fields": {"onClick": [{"target": "Beep", "component": "AudioSource", "op": "Play"}]}}]},
      {"name": "RevealButton", "components": [
        {"type": "Button", "fields": {"onClick": [{"target": "Timer", "component": "Animation", "op": "Play", "arg": "Reveal"}]}}]},
      {"id": "Panel", "name": "Panel", "active": false, "children": [
        {"id": "Row1", "name": "Row", "components": [{"type": "Text", "fields": {"text": "first"}}]},
        {"id": "Row2", "name": "Row", "components": [{"type": "Text", "fields": {"text": "second"}}]},
        {"name": "Volume", "components": [{"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 3}}]},
        {"name": "CloseButton", "components": [
          {"type": "Button", "fields": {"onClick": [{"target": "Panel", "op": "set_active", "arg": false}]}}]}]}]},
    {"name": "Beep", "components": [{"type": "AudioSource", "fields": {"clip": "beep", "length": 0.5}}]},
    {"name": "Timer", "components": [{"type": "Animation", "fields": {"clip": "Reveal", "playAutomatically": false,
      "clips": [{"name": "Reveal", "length": 1.0,
                 "events": [{"time": 0.5, "calls": [{"target": "Later", "op": "set_active", "arg": true}]}]}]}}]},
    {"name": "Later", "tag": "Waypoint", "active": false},
    {"name": "Player", "tag": "Player", "components": [
      {"type": "FirstPersonPlayer", "fields": {"useReach": 2.0, "view": "PlayerView"}},
      {"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [0.6, 2, 0.6]}},
      {"type": "Rigidbody", "fields": {"isKinematic": true}}],
     "children": [{"name": "PlayerView", "position": [0, 1.6, 0], "components": [{"type": "Camera"}]}]},
    {"name": "Crate", "position": [0, 1, 10], "components": [{"type": "BoxCollider"}]},
    {"name": "Zone", "position": [-10, 0, 0], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]}}]}
  ]})";

inline constexpr const char* kFixtureEmptyScene =
    R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera"}]}]})";

// A content folder with the fixture scenes under the three build names.
class FixtureContent {
 public:
  FixtureContent() {
    folder_.write("build.json", R"({"scenes": ["MainMenu", "Scooter Selection", "Cafe"]})");
    folder_.write("settings.json", R"({"PackageName": "com.example.fixture"})");
    folder_.write("scenes/MainMenu.json", kFixtureMainMenu);
    folder_.write("scenes/Scooter Selection.json", kFixtureEmptyScene);
    folder_.write("scenes/Cafe.json", kFixtureEmptyScene);
  }
  std::string path() const { return folder_.path().string(); }
  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
};

// cafe-sim's options for a run on `content`.
inline SimClient::Options on_fixture(const FixtureContent& content) {
  SimClient::Options o;
  o.content = content.path();
  return o;
}

}  // namespace cafe_test
