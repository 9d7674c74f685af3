#pragma once
// Ending a run on a signal the way quit does: SIGHUP (the terminal closed), SIGTERM and SIGINT
// only set a flag that the request loop and the window's frame loop check, so the quit steps run
// and the store is saved. SIGPIPE is ignored: a reader that closed stdout shows as a failed
// write, which ends the run the same way instead of killing it.
namespace runner {

// Call it on the thread that reads the requests (the main thread): a signal caught on any other
// thread is passed on to it.
void install_shutdown_signals();
// The signal that asked the run to end, or 0.
int shutdown_signal();

}  // namespace runner
