#pragma once
// Pictures encoded on the fly for the tests that serve or decode them.
#include <string>

namespace cafe_test {

// A PNG of one grey shade.
std::string solid_png(int width, int height, unsigned char shade = 200);
// A PNG or JPEG whose pixel (x, y) is (x, y, x + y, 255), so rows and their order can be checked.
std::string gradient_picture(int width, int height, bool jpeg);

}  // namespace cafe_test
