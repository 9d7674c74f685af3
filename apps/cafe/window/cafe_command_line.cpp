/*
 * Reads the arguments in one pass into a CafeCommandLine, starting from the defaults of a person
 * at the window. Each argument is offered to the shared run options first and then compared with
 * the window's own. Defaults that depend on a script or the autoplay are settled after the loop,
 * so it does not matter where those options stand. Unknown options and bad values end the parse
 * with an exception.
 */
#include "apps/cafe/window/cafe_command_line.hpp"

#include <stdexcept>

namespace cafe_app {

// A window option given twice keeps the last value: "--size 800x600 --size 640x480" ends at 640 by
// 480.
CafeCommandLine parse_cafe_command_line(const std::vector<std::string>& args) {
  CafeCommandLine c;
  // A person at the window gets the browser for a link; scripts and the autoplay do not
  // (--open-links asks for it anyway).
  c.frontend.open_links = true;
  bool asked_to_open = false;
  // A desktop window opens at 1280 x 720, or at the size it was last left at.
  c.frontend.width = 1280;
  c.frontend.height = 720;
  c.frontend.remember_window_size = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (runner::parse_run_option(args, i, c.frontend.run)) {
      continue;
    } else if (a == "--automation-port") {
      // The field is optional, so port 0 still counts as asked for; run_window() opens a port
      // whenever a value is present.
      c.automation_port =
          static_cast<int>(runner::parse_whole_number(a, runner::option_value(args, i), 0, 65535));
    } else if (a == "--script") {
      c.script = runner::option_value(args, i);
    } else if (a == "--autoplay") {
      c.autoplay = true;
    } else if (a == "--screenshots") {
      c.screenshots = runner::option_value(args, i);
    } else if (a == "--replay") {
      c.replay = runner::option_value(args, i);
    } else if (a == "--replay-speed") {
      const std::string& s = runner::option_value(args, i);
      std::size_t used = 0;
      double speed = 0;
      try {
        speed = std::stod(s, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      // `used` is how many characters stod read, so "2x" fails with 1 of 2. The range is written
      // as a negated "inside" test so that NaN, which compares false with everything, is refused
      // too.
      if (used != s.size() || !(speed >= 0.05 && speed <= 10000))
        throw std::invalid_argument("--replay-speed needs a number from 0.05 to 10000, got '" + s +
                                    "'");
      c.replay_speed = speed;
    } else if (a == "--open-links") {
      // Only noted here, as open_links is already true; the check after the loop reads it.
      // --no-open-links wins over this option in either order.
      asked_to_open = true;
    } else if (a == "--no-open-links") {
      c.frontend.open_links = false;
    } else if (a == "--size") {
      const std::string& s = runner::option_value(args, i);
      const auto x = s.find('x');
      if (x == std::string::npos)
        throw std::invalid_argument("--size needs WIDTHxHEIGHT, got '" + s + "'");
      // With a size given, the Frontend neither reads the remembered one at the start nor
      // overwrites it at the end.
      c.frontend.remember_window_size = false;
      // For "1920x1080" x is 4, so the width is read from "1920" and the height from what follows
      // the x, "1080".
      c.frontend.width = static_cast<int>(runner::parse_whole_number(a, s.substr(0, x), 160, 8192));
      c.frontend.height =
          static_cast<int>(runner::parse_whole_number(a, s.substr(x + 1), 120, 8192));
    } else if (a == "--mute") {
      // This does not cancel --record-audio: the Frontend still sets up its audio when a recording
      // file is named.
      c.frontend.sound = false;
    } else if (a == "--record-audio") {
      c.frontend.record_audio = runner::option_value(args, i);
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after the flag is set, so a bad option later in the line still throws.
      c.help = true;
    } else {
      throw std::invalid_argument("unknown option '" + a + "'");
    }
  }
  // A replay alone does not count as a script here: it keeps the link opening and the remembered
  // size of a person's run.
  if ((!c.script.empty() || c.autoplay) && !asked_to_open) c.frontend.open_links = false;
  // A script or the autoplay plays at the size it names, not the one a person left.
  if (!c.script.empty() || c.autoplay) c.frontend.remember_window_size = false;
  // The window plays against real time; main hands this to scripts and the autoplay only.
  if (c.frontend.run.net_latency_seconds)
    c.net_latency_seconds = *c.frontend.run.net_latency_seconds;
  return c;
}

// The text repeats defaults that are set elsewhere, such as 1280x720 and the 50 ms delay (0.05 s
// in CafeCommandLine), so a change to one of them has to be made here as well.
std::string cafe_usage() {
  return "usage: cafe [--data DIR] [--content DIR] [--settings FILE] [--seed N] [--trace FILE]\n"
         "            [--size WxH] [--mute] [--no-open-links] [--automation-port N]\n"
         "            [--net-latency MS]\n"
         "            [--script FILE] [--autoplay --screenshots DIR] [--record-audio FILE]\n"
         "            [--record FILE] [--replay FILE [--replay-speed X]]\n"
         "Plays the game in a window. Keys: W A S D move; click into the view to look with the\n"
         "mouse (Escape gives the pointer back; holding the right button looks too); E use\n"
         "(doors, switches, picking up); F or left click fire (every held tool: bat, mop,\n"
         "extinguisher); wheel changes the held item; Escape is the back key. A game controller\n"
         "plays too: left stick walk, right stick look, A use, X fire, B back, Start pause.\n"
         "F9 toggles the network, F11 or Alt+Enter full screen, F12 writes a screenshot, F1\n"
         "opens the inspector. Scene files edited while the window plays reload in place.\n"
         "The window opens at 1280x720, or at the size it was last closed at (--size WxH sets\n"
         "it for this run).\n"
         "--script FILE answers protocol lines from FILE (frames advance only when asked) and\n"
         "adds {\"cmd\":\"screenshot\",\"file\":\"shot.png\"}. --autoplay plays the story as\n"
         "cafe-sim --autoplay does and writes each level's start and complete screen to DIR.\n"
         "Scripts and the autoplay get each transfer's answer --net-latency MS (default 50) of\n"
         "game time after it starts, as cafe-sim does; a person playing gets them in real time.\n"
         "--record-audio FILE writes what the mixer plays, step by step in game time, as a WAV\n"
         "file (the sound device then stays closed).\n"
         "A link the game opens goes to the browser (xdg-open); without one, or with\n"
         "--no-open-links, the address is copied to the clipboard and shown. Scripts and the\n"
         "autoplay open nothing unless --open-links is given.\n"
         "--record FILE saves the whole run as a replay when it ends (the pause panel's \"Save\n"
         "replay\" saves the run so far into the data folder); --replay FILE shows a replay,\n"
         "--replay-speed X times as fast (docs/replays.md).\n"
         "With SDL_VIDEODRIVER=offscreen no display is needed. Exit code 3: the window cannot\n"
         "open here.\n";
}

}  // namespace cafe_app
