#pragma once
// Pictures encoded on the fly for the tests that serve or decode them.
#include <cstddef>
#include <string>

namespace cafe_test {

// A PNG of one grey shade.
std::string solid_png(int width, int height, unsigned char shade = 200);
// A PNG or JPEG whose pixel (x, y) is (x, y, x + y, 255), so rows and their order can be checked.
std::string gradient_picture(int width, int height, bool jpeg);
// A PNG whose header says width x height (8-bit RGBA) but whose compressed data inflates to
// `inflated_bytes` zeros, however many more than the header holds: a decompression bomb of
// about inflated_bytes / 158 bytes.
std::string bomb_png(int width, int height, std::size_t inflated_bytes);

}  // namespace cafe_test
