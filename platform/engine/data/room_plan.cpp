/*
 * Expands a room plan into named boxes, and lays wall bands and ceiling lamps over the result.
 * expand_room_plan first collects the rooms, then checks them against each other, gathers the
 * doorways per room and side, and last cuts each wall into pieces and lintels. dress_rooms sees
 * none of that state: it finds walls, floors and ceilings again by the names and sizes of the
 * objects built, so the name patterns and the layout made by solid_box are a contract between the
 * two. Problems are appended to the caller's list.
 */
#include "platform/engine/data/room_plan.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace engine {

using nlohmann::json;

namespace {

constexpr double kWall = 0.2;   // wall, floor and ceiling thickness
constexpr double kNear = 1e-4;  // metres: two coordinates this close are the same
constexpr std::size_t kMaxRooms = 256;

// The order carries meaning: the values index kSideNames, Room::open and the openings of a room,
// and the tests `s <= North` rely on the two walls that run along x coming first.
enum Side { South, North, West, East };
constexpr std::array<const char*, 4> kSideNames = {"South", "North", "West", "East"};

struct Room {
  std::string name;
  double x = 0, z = 0, width = 0, depth = 0, height = 3;
  std::string floor, wall, ceiling;
  // Indexed by Side; true where the whole side is to be a doorway.
  std::array<bool, 4> open{};
  double min_x() const { return x - width / 2; }
  double max_x() const { return x + width / 2; }
  double min_z() const { return z - depth / 2; }
  double max_z() const { return z + depth / 2; }
  // The wall line of a side and the span along it.
  double line(Side s) const {
    // A z coordinate for south and north, an x coordinate for west and east. It is the middle of
    // the wall's thickness, not one of its faces.
    return s == South ? min_z() : s == North ? max_z() : s == West ? min_x() : max_x();
  }
  double from(Side s) const { return s <= North ? min_x() : min_z(); }
  double to(Side s) const { return s <= North ? max_x() : max_z(); }
};

// A doorway by its centre and width along the wall, in the plan's coordinates and not relative to
// the room, so one Opening is right for both rooms that share the wall.
struct Opening {
  double at, width;
};

json plan_number(double v) {
  // Whole values are written whole; others keep what the arithmetic gave (the game reads them
  // in single precision, so 2.2000000000000002 and 2.2 are one value).
  const double rounded = std::round(v * 1e6) / 1e6;
  // The bound keeps the cast well inside long long. 2.0000004 rounds to 2 at six decimals and is
  // written as the integer 2; a negative zero comes out as 0.
  if (rounded == std::floor(rounded) && std::abs(rounded) < 1e9)
    return static_cast<long long>(rounded);
  return rounded;
}

// Takes the centre and the full size of the box. The collider must stay the first component,
// because dress_rooms reads the size from components[0].
json solid_box(const std::string& name, double x, double y, double z, double sx, double sy,
               double sz, const std::string& material) {
  const json size = {plan_number(sx), plan_number(sy), plan_number(sz)};
  return {{"name", name},
          {"position", {plan_number(x), plan_number(y), plan_number(z)}},
          {"components",
           {{{"type", "BoxCollider"}, {"fields", {{"size", size}}}},
            {{"type", "MeshRenderer"},
             {"fields", {{"material", material}, {"mesh", "box"}, {"size", size}}}}}}};
}

bool near(double a, double b) {
  return std::abs(a - b) < kNear;
}

// A missing key reaches this as null, so absent and non-numeric values both give the fallback, and
// no problem is reported.
double number_of(const json& v, double fallback) {
  return v.is_number() ? v.get<double>() : fallback;
}

}  // namespace

// Only a plan that is no object, or an unusable "rooms" list, ends the work early with an empty
// array. After other problems it goes on: a malformed room or door is left out, while a room with
// bad measures or an overlap is reported and still built.
json expand_room_plan(const json& plan, const std::string& where,
                      std::vector<std::string>& problems) {
  json out = json::array();
  auto problem = [&](const std::string& what) { problems.push_back(where + " plan: " + what); };
  if (!plan.is_object()) {
    problem("must be an object with \"rooms\" and \"doors\"");
    return out;
  }
  // A named key, not a structured binding: clang 14 (the fuzz build) cannot capture one.
  for (const auto& item : plan.items()) {
    const std::string& k = item.key();
    static const std::array<const char*, 7> kKeys = {"rooms", "doors",   "height",    "floor",
                                                     "wall",  "ceiling", "doorHeight"};
    if (std::find_if(kKeys.begin(), kKeys.end(), [&](const char* key) { return k == key; }) ==
        kKeys.end())
      problem("unknown key '" + k + "'");
  }
  const double door_height = number_of(plan.value("doorHeight", json()), 2.2);
  std::vector<Room> rooms;
  // Holds the index into `rooms`, not into the written list; the two drift apart as soon as a
  // malformed room is skipped.
  std::map<std::string, std::size_t> by_name;
  const json written_rooms = plan.value("rooms", json::array());
  // The cap also bounds the checks below that compare rooms pairwise: 256 rooms make 32640 pairs.
  if (!written_rooms.is_array() || written_rooms.size() > kMaxRooms) {
    problem("\"rooms\" must be a list of at most " + std::to_string(kMaxRooms) + " rooms");
    return out;
  }
  for (std::size_t i = 0; i < written_rooms.size(); ++i) {
    const json& r = written_rooms[i];
    const std::string label = "room " + std::to_string(i);
    // The order of the tests matters: value() throws on something that is not an object, and
    // indexing a const object by a missing key is undefined. Each lookup is therefore guarded by
    // the tests to its left.
    if (!r.is_object() || !r.contains("name") || !r["name"].is_string() ||
        !r.value("at", json()).is_array() || r["at"].size() != 2 ||
        !r.value("size", json()).is_array() || r["size"].size() != 2 || !r["at"][0].is_number() ||
        !r["at"][1].is_number() || !r["size"][0].is_number() || !r["size"][1].is_number()) {
      problem(label + ": a room needs a \"name\", \"at\": [x, z] and \"size\": [width, depth]");
      continue;
    }
    Room room;
    room.name = r["name"].get<std::string>();
    room.x = r["at"][0].get<double>();
    room.z = r["at"][1].get<double>();
    room.width = r["size"][0].get<double>();
    room.depth = r["size"][1].get<double>();
    room.height = number_of(r.value("height", plan.value("height", json())), 3.0);
    room.floor = r.value("floor", plan.value("floor", std::string()));
    room.wall = r.value("wall", plan.value("wall", std::string()));
    room.ceiling = r.value("ceiling", plan.value("ceiling", std::string()));
    // The height must exceed door_height because a lintel fills the difference between them; at
    // equal heights it would be a box of no height.
    if (room.width <= 0 || room.depth <= 0 || room.height <= door_height)
      problem("room '" + room.name + "': its width and depth must be above 0 and its height " +
              "above the doorways' (" + json(door_height).dump() + ")");
    for (auto& side : r.value("open", json::array())) {
      bool known = false;
      for (std::size_t s = 0; s < kSideNames.size(); ++s) {
        std::string lower = kSideNames[s];
        lower[0] = static_cast<char>(std::tolower(lower[0]));
        if (side.is_string() && side.get<std::string>() == lower) room.open[s] = known = true;
      }
      if (!known) problem("room '" + room.name + "': open sides are south, north, west or east");
    }
    if (by_name.count(room.name)) problem("two rooms are called '" + room.name + "'");
    // With a repeated name the later room takes over the entry, so doors that use the name attach
    // to that one. Both rooms stay in `rooms` and are built.
    by_name[room.name] = rooms.size();
    rooms.push_back(room);
  }

  // Rooms may share walls but not floor.
  for (std::size_t a = 0; a < rooms.size(); ++a)
    for (std::size_t b = a + 1; b < rooms.size(); ++b) {
      const Room &p = rooms[a], &q = rooms[b];
      // Each is the length the two floors have in common on one axis, zero or negative when they
      // are apart. A room over z 0 to 6 and one over z 6 to 23 give 6 - 6 = 0, so they touch
      // without overlapping. Both axes must exceed kNear to count.
      const double across = std::min(p.max_x(), q.max_x()) - std::max(p.min_x(), q.min_x());
      const double along = std::min(p.max_z(), q.max_z()) - std::max(p.min_z(), q.min_z());
      if (across > kNear && along > kNear)
        problem("rooms '" + p.name + "' and '" + q.name + "' overlap");
    }

  // Doors: each becomes a doorway in both rooms' shared wall.
  std::vector<std::array<std::vector<Opening>, 4>> openings(rooms.size());
  const json doors = plan.value("doors", json::array());
  for (std::size_t i = 0; doors.is_array() && i < doors.size(); ++i) {
    const json& d = doors[i];
    const std::string label = "door " + std::to_string(i);
    // A doorway out of the plan: one room's side, and where it leads ("to"), which is no room of
    // the plan (a room written elsewhere, the street).
    if (d.is_object() && d.contains("room")) {
      const std::string room = d.value("room", std::string());
      const std::string side = d.value("side", std::string());
      const std::string to = d.value("to", std::string());
      // Stays -1 when the text matches no side, which the check below reports.
      int s = -1;
      for (std::size_t k = 0; k < kSideNames.size(); ++k) {
        std::string lower = kSideNames[k];
        lower[0] = static_cast<char>(std::tolower(lower[0]));
        if (side == lower) s = static_cast<int>(k);
      }
      const std::string named = label + " of '" + room + "'";
      if (!by_name.count(room) || s < 0 || !d.value("at", json()).is_number() ||
          !d.value("width", json()).is_number()) {
        problem(named + ": a door out of the plan needs a room of the plan, a \"side\" (south, " +
                "north, west or east), \"at\", \"width\" and \"to\"");
        continue;
      }
      // A target inside the plan is refused because this form cuts only one room's wall; the
      // neighbour's wall on the same line would remain solid across the doorway.
      if (to.empty() || by_name.count(to)) {
        problem(named + (to.empty() ? " leads nowhere: say where (\"to\")"
                                    : " leads to a room of the plan: write it \"between\" them"));
        continue;
      }
      const Room& r = rooms[by_name[room]];
      const double at = d["at"].get<double>(), width = d["width"].get<double>();
      // The tolerance lets a doorway take up the whole side despite rounding: on a side from -3 to
      // 3, one at 0 with width 6 ends exactly on both corners.
      if (width <= 0 || at - width / 2 < r.from(static_cast<Side>(s)) - kNear ||
          at + width / 2 > r.to(static_cast<Side>(s)) + kNear) {
        problem(named + " does not fit on its wall");
        continue;
      }
      openings[by_name[room]][static_cast<std::size_t>(s)].push_back({at, width});
      continue;
    }
    if (!d.is_object() || !d.value("between", json()).is_array() || d["between"].size() != 2 ||
        !d["between"][0].is_string() || !d["between"][1].is_string() ||
        !d.value("at", json()).is_number() || !d.value("width", json()).is_number()) {
      problem(label + ": a door needs \"between\": [room, room], \"at\" and \"width\"");
      continue;
    }
    const std::string a = d["between"][0], b = d["between"][1];
    const std::string named = label + " between '" + a + "' and '" + b + "'";
    if (!by_name.count(a) || !by_name.count(b)) {
      problem(named + " leads to a room the plan does not have ('" + (by_name.count(a) ? b : a) +
              "')");
      continue;
    }
    const double at = d["at"].get<double>(), width = d["width"].get<double>();
    const Room &p = rooms[by_name[a]], &q = rooms[by_name[b]];
    bool placed = false;
    // Looks for a side of p that lies on the opposite side of q, and takes the first match. With p
    // over z 0 to 6 and q over z 6 to 23, p's north line and q's south line are both 6. If p spans
    // x from -3 to 3 and q from -1.5 to 1.5, the shared stretch is -1.5 to 1.5, and a door at 0 of
    // width 3 just fits.
    for (Side s : {South, North, West, East}) {
      const Side facing = s == South ? North : s == North ? South : s == West ? East : West;
      if (!near(p.line(s), q.line(facing))) continue;
      const double from = std::max(p.from(s), q.from(facing)), to = std::min(p.to(s), q.to(facing));
      if (width <= 0 || at - width / 2 < from - kNear || at + width / 2 > to + kNear) {
        problem(named + " does not fit on the wall they share (from " + plan_number(from).dump() +
                " to " + plan_number(to).dump() + ")");
        // Set although nothing was cut, so that the same door is not also reported as leading
        // nowhere.
        placed = true;
        break;
      }
      openings[by_name[a]][s].push_back({at, width});
      openings[by_name[b]][facing].push_back({at, width});
      placed = true;
      break;
    }
    if (!placed) problem(named + " leads nowhere: the rooms share no wall");
  }
  // An open side must meet another room.
  for (std::size_t i = 0; i < rooms.size(); ++i)
    for (Side s : {South, North, West, East}) {
      if (!rooms[i].open[s]) continue;
      bool meets = false;
      for (std::size_t j = 0; j < rooms.size(); ++j) {
        const Side facing = s == South ? North : s == North ? South : s == West ? East : West;
        // The lines must coincide and the spans must have more than kNear in common, so a room
        // that only touches at a corner does not count as met.
        meets |= j != i && near(rooms[i].line(s), rooms[j].line(facing)) &&
                 std::min(rooms[i].to(s), rooms[j].to(facing)) -
                         std::max(rooms[i].from(s), rooms[j].from(facing)) >
                     kNear;
      }
      if (!meets)
        problem("room '" + rooms[i].name + "': its open " + kSideNames[s] +
                " side leads into no room");
    }

  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const Room& r = rooms[i];
    // Positions are box centres: -0.1 puts the floor's top at 0. The ceiling is one wall thickness
    // larger both ways because walls stand half outside the room's edge: a room 6 wide and 3 high
    // gets a ceiling 6.2 wide, centred at 3.1.
    out.push_back(
        solid_box(r.name + " Floor", r.x, -kWall / 2, r.z, r.width, kWall, r.depth, r.floor));
    out.push_back(solid_box(r.name + " Ceiling", r.x, r.height + kWall / 2, r.z, r.width + kWall,
                            kWall, r.depth + kWall, r.ceiling));
    for (Side s : {South, North, West, East}) {
      std::vector<Opening> doorways = openings[i][s];
      // Replaces the doorways gathered for this side instead of adding to them, so a door written
      // on an open side does not give a second lintel. The neighbour's wall is not changed here:
      // it is cut only by its own doorways or its own open side.
      if (r.open[s]) doorways = {{(r.from(s) + r.to(s)) / 2, r.to(s) - r.from(s)}};
      // The walk below moves in one direction from the low corner, so the doorways must be in
      // order of their position, whatever order the plan lists them in.
      std::sort(doorways.begin(), doorways.end(),
                [](const Opening& a, const Opening& b) { return a.at < b.at; });
      const bool along_x = s <= North;
      // `at` and `length` run along the wall; they become x and its size on south and north walls,
      // z and its size on west and east ones. `y` is the centre's height.
      auto place = [&](const std::string& name, double at, double length, double y, double height) {
        return along_x ? solid_box(name, at, y, r.line(s), length, height, kWall, r.wall)
                       : solid_box(name, r.line(s), y, at, kWall, height, length, r.wall);
      };
      const std::string side = r.name + " " + kSideNames[s];
      int piece = 0;
      double start = r.from(s);
      // Runs once more than there are doorways, the last time for the stretch up to the far
      // corner. A wall from -3 to 3 with a doorway at 0 of width 3 gives pieces from -3 to -1.5
      // and from 1.5 to 3, centred at -2.25 and 2.25.
      for (std::size_t k = 0; k <= doorways.size(); ++k) {
        const double end = k < doorways.size() ? doorways[k].at - doorways[k].width / 2 : r.to(s);
        // A doorway that reaches a corner leaves no stretch there. The piece number rises only
        // when a box is made, so the names have no gaps.
        if (end - start > kNear)
          out.push_back(place(side + " Wall " + std::to_string(++piece), (start + end) / 2,
                              end - start, r.height / 2, r.height));
        if (k < doorways.size()) start = doorways[k].at + doorways[k].width / 2;
      }
      int lintel = 0;
      // Fills the wall from the top of the doorway to the ceiling: with heights 2.2 and 3 the
      // lintel is 0.8 high and centred at 2.6.
      for (const Opening& o : doorways)
        out.push_back(place(side + " Lintel " + std::to_string(++lintel), o.at, o.width,
                            (door_height + r.height) / 2, r.height - door_height));
    }
  }
  return out;
}

// `entry` must be an object that has a "dress" key, since it is indexed without a check. `built`
// must hold boxes in the form solid_box gives them.
json dress_rooms(const json& entry, const json& built, const std::string& where,
                 std::vector<std::string>& problems) {
  json out = json::array();
  auto problem = [&](const std::string& what) { problems.push_back(where + " dress: " + what); };
  for (auto& [k, v] : entry.items())
    if (k != "dress" && k != "bands" && k != "lamps") problem("unknown key '" + k + "'");
  const std::string parent = entry["dress"].is_string() ? entry["dress"].get<std::string>() : "";
  auto size_of = [](const json& o) { return o["components"][0]["fields"]["size"]; };
  auto vec = [](double x, double y, double z) {
    return json{plan_number(x), plan_number(y), plan_number(z)};
  };
  // Ten-thousandths of a metre: where a lamp of a grid is put.
  auto fine = [](double v) { return std::round(v * 1e4) / 1e4; };

  if (entry.contains("bands")) {
    const json& b = entry["bands"];
    const std::string material = b.value("material", std::string());
    const double height = number_of(b.value("height", json()), 1.0);
    const json skip = b.value("skip", json::array());
    if (material.empty()) problem("bands need a \"material\"");
    for (const json& o : built) {
      const std::string name = o.value("name", std::string());
      // The name is taken apart from its middle: in "North Corridor West Wall 2" the space before
      // "West" ends the room's name, so room names may contain spaces. Lintels, floors and
      // ceilings lack the " Wall " part and get no band.
      const std::size_t wall = name.find(" Wall ");
      if (wall == std::string::npos) continue;
      const std::size_t side = name.rfind(' ', wall - 1);
      const std::string room = name.substr(0, side);
      if (std::find(skip.begin(), skip.end(), room) != skip.end()) continue;
      const json& p = o["position"];
      const json size = size_of(o);
      const bool along_x =
          size[2].get<double>() < size[0].get<double>() || near(size[2].get<double>(), kWall);
      const double x = p[0].get<double>(), z = p[2].get<double>();
      // Half the wall plus half the band's 0.012 thickness, so the band's back lies on the wall's
      // face. For a wall centred at z = 6 the bands are centred at 5.894 and 6.106.
      const double offset = kWall / 2 + 0.006;
      for (int face = 0; face < 2; ++face) {
        const double sign = face == 0 ? -1 : 1;
        json band = {{"name", name + (face == 0 ? " Band A" : " Band B")},
                     {"parent", parent},
                     {"position", along_x ? vec(x, height, z + sign * offset)
                                          : vec(x + sign * offset, height, z)},
                     {"components",
                      {{{"type", "MeshRenderer"},
                        {"fields",
                         {{"material", material},
                          {"mesh", "box"},
                          {"size", along_x ? vec(size[0].get<double>(), 0.14, 0.012)
                                           : vec(0.012, 0.14, size[2].get<double>())}}}}}}};
        out.push_back(std::move(band));
      }
    }
  }
  if (entry.contains("lamps")) {
    const json& l = entry["lamps"];
    const double spacing = number_of(l.value("spacing", json()), 3.5);
    const int most = static_cast<int>(number_of(l.value("most", json()), 9));
    if (spacing <= 0 || most < 1)
      problem("lamps need a \"spacing\" above 0 and \"most\" of 1 or more");
    for (const json& floor : built) {
      const std::string name = floor.value("name", std::string());
      // The length test comes first, because size() - 6 would wrap around on a shorter name.
      if (name.size() < 6 || name.compare(name.size() - 6, 6, " Floor") != 0) continue;
      const std::string room = name.substr(0, name.size() - 6);
      // The underside of the room's ceiling, found by name: a ceiling centred at 3.1 gives 3. The
      // preset value serves when no ceiling of that name is in `built`.
      double top = 3;
      for (const json& o : built)
        if (o.value("name", std::string()) == room + " Ceiling")
          top = o["position"][1].get<double>() - kWall / 2;
      const json& p = floor["position"];
      const json size = size_of(floor);
      const double w = size[0].get<double>(), d = size[2].get<double>();
      // The small addition keeps a quotient that rounding left just under a whole number from
      // losing a column. At least one column is kept, for rooms narrower than the spacing.
      const int columns =
          std::max(1, std::min(most, static_cast<int>(std::floor(w / spacing + 1e-9))));
      // Columns are settled first and rows get what is left of the limit, so columns times rows
      // never exceeds it. A floor of 12 by 20 with spacing 3.5 and a limit of 9 has 3 columns; 5
      // rows would fit, but 9 / 3 allows 3.
      const int rows =
          std::max(1, std::min(most / columns, static_cast<int>(std::floor(d / spacing + 1e-9))));
      // The floor's low corner, from which cells are measured. Lamps go in the middle of their
      // cells: 3 columns over a width of 12 stand 2, 6 and 10 from this edge.
      const double x0 = p[0].get<double>() - w / 2, z0 = p[2].get<double>() - d / 2;
      int n = 0;
      for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
          json fields = {{"model", l.value("model", std::string())},
                         {"overrides", l.value("overrides", json::array())},
                         {"euler", w > d + kNear ? vec(0, 90, 0) : vec(0, 0, 0)}};
          out.push_back({{"name", room + " Ceiling Lamp " + std::to_string(++n)},
                         {"parent", parent},
                         {"position", vec(fine(x0 + (i + 0.5) * w / columns), fine(top - 0.053),
                                          fine(z0 + (j + 0.5) * d / rows))},
                         {"components", {{{"type", "MeshRenderer"}, {"fields", fields}}}}});
        }
    }
  }
  return out;
}

}  // namespace engine
