// cafe-sim: the headless runner. Plays the game from "MainMenu" and answers JSON requests, one
// per line, so testers and scripts drive it the way a player would (docs/automation.md).
#include <cstdio>
#include <fstream>
#include <iostream>

#include "apps/automation/autoplay/autoplay.hpp"
#include "apps/automation/content/scene_audit.hpp"
#include "apps/automation/content/scene_digest.hpp"
#include "apps/automation/replay/replay_player.hpp"
#include "apps/automation/session/runner.hpp"
#include "apps/automation/session/scene_files.hpp"
#include "apps/automation/session/shutdown_signals.hpp"

namespace {

// The exit status of a run the request loop ended: a signal that ended it shows as 128 + its
// number, as a shell reports a process the signal killed; the quit steps and the save still run
// (the session's destructor, before main returns).
int ended_by_signal(int status) {
  if (const int signal_number = runner::shutdown_signal()) {
    std::fprintf(stderr, "cafe-sim: signal %d: ending the run as quit does\n", signal_number);
    return 128 + signal_number;
  }
  if (status != 0)
    std::fprintf(stderr, "cafe-sim: stdout was closed: ending the run as quit does\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  runner::CommandLine cl;
  std::vector<std::string> args(argv + 1, argv + argc);
  // --format FILE... / --check-format FILE...: scene files in the canonical layout, then exit.
  if (!args.empty() && (args[0] == "--format" || args[0] == "--check-format")) {
    if (args.size() < 2) {
      std::fprintf(stderr, "cafe-sim: %s needs at least one scene file\n", args[0].c_str());
      return 2;
    }
    const std::vector<std::filesystem::path> files(args.begin() + 1, args.end());
    return args[0] == "--format" ? runner::format_files(files, std::cout)
                                 : runner::check_format(files, std::cout);
  }
  const bool autoplay = runner::take_flag(args, "--autoplay");
  const bool audit = runner::take_flag(args, "--audit");
  const bool bindings = runner::take_flag(args, "--bindings");
  const bool digest = runner::take_flag(args, "--digest");
  const bool detail = runner::take_flag(args, "--detail");
  try {
    cl = runner::parse_command_line(args);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "cafe-sim: %s\n%s", e.what(), runner::usage().c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(runner::usage().c_str(), stdout);
    std::fputs(
        "--autoplay plays the story as a player would: one line per level, then a summary;\n"
        "non-zero exit with the reason when a step cannot be done.\n"
        "--audit checks the scenes' references, buttons and compared tags; non-zero on a "
        "problem.\n"
        "--format FILE... rewrites scene files in the canonical layout; --check-format FILE...\n"
        "names the files not in it (non-zero when any is not).\n"
        "--audit --bindings prints the scenes' button-binding tables (markdown).\n"
        "--digest prints each built scene's object count and digest (--detail: every object's\n"
        "line), to show that a rewrite of the content builds the same scenes.\n",
        stdout);
    return 0;
  }
  if (!cl.validate.empty()) return runner::validate_files(cl.validate, std::cout);
  if (audit && bindings) {
    // The button-binding tables of docs/scenes.md (tools/scene-docs.sh writes them there).
    std::cout << runner::binding_tables(runner::audit_scenes(cl.options.content).bindings);
    return 0;
  }
  if (audit) return runner::run_audit(cl.options.content, std::cout);
  if (digest) return runner::print_digests(cl.options.content, detail, std::cout);

  runner::install_shutdown_signals();
  if (!cl.replay.empty()) {
    cl.options.echo_log = false;
    return runner::play_replay_file(cl.replay, cl.options, std::cout, std::cerr);
  }
  try {
    runner::Session session(cl.options);
    if (autoplay) return runner::run_autoplay(session, std::cout, std::cerr);
    if (cl.demo) {
      for (const auto& request : runner::demo_script()) {
        if (session.finished()) break;
        std::cout << "> " << request.dump() << '\n'
                  << runner::reply_line(session.handle(request)) << '\n';
      }
      return 0;
    }
    if (!cl.script.empty()) {
      std::ifstream script(cl.script);
      if (!script) {
        std::fprintf(stderr, "cafe-sim: cannot read the script %s\n", cl.script.c_str());
        return 2;
      }
      return ended_by_signal(runner::serve(session, script, std::cout));
    }
    return ended_by_signal(runner::serve(session, std::cin, std::cout));
  } catch (const runner::StartupError& e) {
    std::fprintf(stderr, "cafe-sim: the game cannot start:\n");
    for (const auto& p : e.problems()) std::fprintf(stderr, "  %s\n", p.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cafe-sim: %s\n", e.what());
    return 1;
  }
}
