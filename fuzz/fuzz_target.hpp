#pragma once
// What the fuzz targets share. A target takes any bytes and returns 0, or says which of its
// checks broke and aborts, so the fuzzer keeps the input. libFuzzer calls a target through the
// entry CAFE_FUZZ_ENTRY defines. The replay test (tests/fuzz_replay) builds the same sources with
// CAFE_FUZZ_REPLAY, which leaves the entry out, and calls each target with every kept input in
// fuzz/corpus/<target>: an input that once broke a target is tried again on every change.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace cafe_fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

int feed_body(const std::uint8_t* data, std::size_t size);      // fuzz/feed_fuzz.cpp
int picture_bytes(const std::uint8_t* data, std::size_t size);  // fuzz/picture_fuzz.cpp
int request_line(const std::uint8_t* data, std::size_t size);   // fuzz/request_fuzz.cpp
int scene_file(const std::uint8_t* data, std::size_t size);     // fuzz/scene_fuzz.cpp
int model_texture(const std::uint8_t* data, std::size_t size);  // fuzz/model_texture_fuzz.cpp
int replay_file(const std::uint8_t* data, std::size_t size);    // fuzz/replay_fuzz.cpp

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace cafe_fuzz

#ifdef CAFE_FUZZ_REPLAY
#define CAFE_FUZZ_ENTRY(target)
#else
#define CAFE_FUZZ_ENTRY(target)                                                       \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return target(data, size);                                                        \
  }
#endif
