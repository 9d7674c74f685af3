#pragma once
// Textures the game makes itself for walls, floors, ceilings, streets and simple props: tiles,
// planks, plaster, asphalt, brick, carpet, a lit screen and a keyboard's keys. Deterministic
// (a fixed-seed noise), 256 pixels a side, RGBA rows top first, sRGB colours.
#include <cstdint>
#include <string>
#include <vector>

namespace cafe_app {

constexpr int kProceduralTextureSize = 256;

// The pixels of the named texture; empty for a name the game does not make.
std::vector<std::uint8_t> procedural_texture(const std::string& name);
// Every name procedural_texture() knows.
const std::vector<std::string>& procedural_texture_names();

}  // namespace cafe_app
