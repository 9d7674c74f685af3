#pragma once
// The headless runner's core, shared by cafe-sim, the tests and the benchmarks.
namespace runner {}
