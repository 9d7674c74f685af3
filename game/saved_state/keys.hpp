#pragma once
// Every preference key the game stores, the scene names and how levels are numbered. All values
// are 32-bit signed integers. Settings store 0 for on and 1 for off; flags store 1 for set.
#include <string>

namespace saved_state {

namespace key {
// Settings: 0 = on, 1 = off; other values are left alone by the switches and count as off.
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kMusic = "Music";
inline constexpr const char* kVibrate = "Vibrate";
// The look controls: degrees per mouse move or drag in percent of the usual (absent: 100), and
// the flag that swaps looking up and down.
inline constexpr const char* kLookSpeed = "LookSpeed";
inline constexpr const char* kInvertLook = "InvertLook";
// The player's choice of picture quality: absent or 0 lets the frontend choose (the window its
// highest tier, the web page from its frame times), 1 low, 2 medium, 3 high.
inline constexpr const char* kPictureQuality = "PictureQuality";
// Progress and economy.
inline constexpr const char* kUnlockLevelValue = "UnlockLevelValue";  // count of playable levels
inline constexpr const char* kSaveLevelValue = "SaveLevelValue";      // 0-based level index
inline constexpr const char* kUnlockBike = "UnlockBike";        // + vehicle index; 1 = unlocked
inline constexpr const char* kSaveBikeValue = "SaveBikeValue";  // vehicle left shown
inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kOneTimeWatchAd = "OneTimeWatchAd";
// Flow.
inline constexpr const char* kOneTime = "OneTime";
inline constexpr const char* kConsentSet = "ConsentSet";  // absent until accepted
inline constexpr const char* kPrivacyPolicy = "PrivacyPolicy";
inline constexpr const char* kLevelSelection = "LevelSelection";
// Keys with only a reader or only a writer, kept because they are part of the stored data.
inline constexpr const char* kBallSelected = "BallSelected";
inline constexpr const char* kOffWatchAdButton = "OffWatchAdButton";
inline constexpr const char* kDontWork = "DontWork";
inline constexpr const char* kStuntFirstTime = "StuntFirstTime";
inline constexpr const char* kBike1 = "Bike1";
inline constexpr const char* kBike2 = "Bike2";
inline constexpr const char* kBike3 = "Bike3";
inline constexpr const char* kFirstTimeInLobby = "FirstTimeInLobby";
inline constexpr const char* kLevelNumber = "Level_Number";  // completions so far
inline constexpr const char* kUnlockLevel = "UnlockLevel";   // index of the level last activated
inline constexpr const char* kKeyColorPrefix = "Key: ";
inline constexpr const char* kDoorColorPrefix = "Color: ";
}  // namespace key

// Composite keys: the key text followed by the number in decimal ("UnlockBike" + 2 =
// "UnlockBike2").
inline std::string composite(const char* key, int n) {
  return std::string(key) + std::to_string(n);
}
inline std::string unlock_bike_key(int n) {
  return composite(key::kUnlockBike, n);
}
inline std::string unlock_level_marker_key(int i) {
  return composite(key::kUnlockLevelValue, i);
}

namespace scene {
inline constexpr const char* kMainMenu = "MainMenu";                // build index 0
inline constexpr const char* kVehicleScreen = "Scooter Selection";  // build index 1
inline constexpr const char* kGameplay = "Cafe";                    // build index 2
}  // namespace scene

// Level indexes are 0-based everywhere in code; the number a player or analytics sees is index + 1.
inline constexpr int kStoryLevels = 10;      // indexes 0 to 9
inline constexpr int kLevelContainers = 15;  // indexes 0 to 14
inline int level_number(int index) {
  return index + 1;
}

}  // namespace saved_state
