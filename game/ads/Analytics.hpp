#pragma once
// Every analytics event the game sends goes through these static operations. Each turns the
// game's arguments into one or two calls of the analytics SDK; it holds no state, returns nothing
// and never fails towards its caller.
#include <string>

class Analytics {
 public:
  static void initialize(int val);
  static void LogScreen(const std::string& screenName);
  // Design event "category:name:value", the value as its shortest decimal text.
  static void LogEvent(const std::string& eventCategory, const std::string& eventName, float value);
  static void LogLevelStart(int levelNo);
  static void LogLevelBikeSelection(int levelNo);
  static void LogLevelComplete(int levelNo);
  static void LogLevelFail(int levelNo);
  static void rewardedVideoFailed(const std::string& scene, int value);
  static void rewardGivenToUser(const std::string& scene, int value);
  static void GameOver();
};
