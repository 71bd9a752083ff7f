/*
 * Tests how store layouts are read and checked, without building any scene objects. Parsing and
 * loading give a layout or nothing and put messages into a list; CheckStoreLayout takes a finished
 * layout and returns its problems as lines. The tests look for expected fragments in those lines.
 * Small JSON texts cover prefab expansion and refusals, while the packaged store is the good
 * example, checked first as it is and then with one thing broken at a time.
 */
#include "world/StoreLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Ends each line with a newline, so an empty list gives an empty string. The check of the packaged
// store relies on that.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// Matches a part of a line, so an expected message may leave out the location in front of it.
bool Mentions(const std::vector<std::string>& lines, const std::string& what) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

std::filesystem::path PackagedStore() { return std::filesystem::path(RUNWAY_CONTENT_DIR) / "scenes" / "store.json"; }

TEST(StoreLayout, PrefabsExpandAndTheNodeOverridesThem) {
  std::vector<std::string> errors;
  auto layout = ParseStoreLayout(R"({"name": "Tiny",
      "prefabs": {"Stand": {"shape": "box", "color": [1, 0, 0], "position": [1, 2, 3],
                            "children": [{"name": "Hold", "role": "itemHold"}]}},
      "objects": [{"name": "A", "use": "Stand", "position": [5, 0, 0], "tag": "Shelf", "layer": 10,
                   "children": [{"name": "Extra"}]}]})",
                                 errors);
  ASSERT_TRUE(layout) << Joined(errors);
  ASSERT_EQ(layout->objects.size(), 1u);
  const LayoutNode& a = layout->objects[0];
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.shape, "box");
  // The prefab gives three colour components; the missing alpha comes out as 1.
  EXPECT_EQ(a.color, (engine::Color{1, 0, 0, 1}));
  // The node's position replaces the prefab's as a whole and is not added to it: [1, 2, 3] and [5,
  // 0, 0] give (5, 0, 0), not (6, 2, 3).
  EXPECT_EQ(a.position, (engine::Vector3{5, 0, 0}));
  EXPECT_EQ(a.tag, "Shelf");
  EXPECT_EQ(a.layer, 10);
  // Children are the exception to overriding: the prefab's come first and the node's own are
  // appended, so Hold has index 0 and Extra index 1.
  ASSERT_EQ(a.children.size(), 2u);
  EXPECT_EQ(a.children[0].role, "itemHold");
  EXPECT_EQ(a.children[1].name, "Extra");
}

TEST(StoreLayout, BadLayoutsAreRefusedNamingWhereAndWhat) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Opens kMaxLayoutDepth + 1 nodes inside each other and closes every one with its own bracket
  // pair. The text stays well-formed JSON, and it is one level deeper than allowed.
  std::string deep = R"({"objects": [)";
  for (int i = 0; i < kMaxLayoutDepth + 1; ++i) deep += R"({"name": "n", "children": [)";
  for (int i = 0; i < kMaxLayoutDepth + 1; ++i) deep += "]}";
  deep += "]}";
  // Several inputs sit just past a limit. 1e39 fits a double but exceeds the largest float, about
  // 3.4e38; layer 32 is one more than the last bit of a 32-bit mask. The settings are tied to
  // roles: a shelf without a line is refused, and so is a wall that has one.
  const Case cases[] = {
      {"[1, 2]", "an \"objects\" list"},
      {R"({"objects": [{"name": "A", "colour": [1, 1, 1]}]})", "objects[0]: unknown member \"colour\""},
      {R"({"objects": [{"name": "A", "shape": "torus"}]})", "objects[0].shape: unknown value \"torus\""},
      {R"({"objects": [{"name": "A", "role": "bench"}]})", "unknown role \"bench\""},
      {R"({"objects": [{"name": "A", "role": "shelf"}]})", "needs the setting \"line\""},
      {R"({"objects": [{"name": "A", "role": "shelf", "settings": {"line": "sockShelfList"}}]})",
       "objects[0].settings.line: unknown value \"sockShelfList\""},
      {R"({"objects": [{"name": "A", "role": "wall", "settings": {"line": "skirtShelfList"}}]})",
       "takes no setting \"line\""},
      {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "objects[0].position: must be a list of 3 numbers"},
      {R"({"objects": [{"name": "A", "scale": [1, 1e39, 1]}]})", "within the float range"},
      {R"({"objects": [{"name": "A", "layer": 32}]})", "objects[0].layer: must be a whole number from 0 to 31"},
      {R"({"objects": [{"name": "A", "outline": "no"}]})", "objects[0].outline: must be true or false"},
      {R"({"objects": [{"use": "Missing"}]})", "no prefab is named \"Missing\""},
      {R"({"prefabs": {"P": {"use": "Q"}}, "objects": []})", "cannot use another prefab"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "collider": {"size": [1, 1, 1], "solid": true}}]}]})",
       "objects[0].children[0].collider: unknown member \"solid\""},
      {deep, "nested deeper than 16 levels"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseStoreLayout(c.text, errors)) << c.text;
    EXPECT_TRUE(Mentions(errors, c.message)) << "expected \"" << c.message << "\" in:\n" << Joined(errors);
  }
}

TEST(StoreLayout, AHugeValueIsQuotedOnlyInPart) {
  std::string huge(5000, 'x');
  std::vector<std::string> errors;
  EXPECT_FALSE(ParseStoreLayout(R"({"objects": [{"name": "A", "shape": ")" + huge + R"("}]})", errors));
  ASSERT_FALSE(errors.empty());
  // The value alone is 5000 characters long, so a message under 200 must have cut the quotation.
  EXPECT_LT(errors[0].size(), 200u);
}

TEST(StoreLayout, TooManyObjectsAreRefused) {
  std::string text = R"({"objects": [)";
  // Running up to and including the limit gives one object too many. The comma is left out before
  // the first object to keep the JSON valid.
  for (int i = 0; i <= kMaxLayoutNodes; ++i) text += std::string(i ? "," : "") + "{}";
  text += "]}";
  std::vector<std::string> errors;
  EXPECT_FALSE(ParseStoreLayout(text, errors));
  EXPECT_TRUE(Mentions(errors, "more than 20000 objects")) << Joined(errors);
}

TEST(StoreLayout, ThePackagedStorePassesTheCheck) {
  std::vector<std::string> errors;
  auto layout = LoadStoreLayout(PackagedStore(), errors);
  ASSERT_TRUE(layout) << Joined(errors);
  // Comparing the joined text with an empty string, rather than asking for an empty list, makes a
  // failure print the problems themselves.
  EXPECT_EQ(Joined(CheckStoreLayout(*layout)), "");
}

// The packaged store with one thing broken: the check names it.
TEST(StoreLayout, TheCheckFindsWhatABrokenStoreLacks) {
  std::vector<std::string> errors;
  const auto good = LoadStoreLayout(PackagedStore(), errors);
  ASSERT_TRUE(good) << Joined(errors);

  // Depth first over every node, with a way to stop.
  auto visit = [](std::vector<LayoutNode>& nodes, auto&& f) {
    // A lambda cannot call itself by name, so it receives itself as the first argument and passes
    // that on.
    auto walk = [&](auto&& self, std::vector<LayoutNode>& list) -> bool {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (f(list, it)) return true;
        if (self(self, it->children)) return true;
      }
      return false;
    };
    walk(walk, nodes);
  };
  struct Case {
    const char* what;
    std::function<void(StoreLayout&)> breakIt;
    std::string message;
  };
  const Case cases[] = {
      {"a missing point",
       [&](StoreLayout& l) {
         visit(l.objects, [](std::vector<LayoutNode>& list, std::vector<LayoutNode>::iterator it) {
           // The comma operator erases the point and then yields true, which ends the walk before
           // the iterator is used again.
           if (it->role == "point" && it->Setting("name") == "performPos") return list.erase(it), true;
           return false;
         });
       },
       "no point performPos"},
      {"a short line",
       [&](StoreLayout& l) {
         visit(l.objects, [](std::vector<LayoutNode>& list, std::vector<LayoutNode>::iterator it) {
           // Removing a single shelf is enough because the packaged line has exactly the required
           // 6; if that line grew, this case would have to remove more.
           if (it->role == "shelf" && it->Setting("line") == "wingShelfList") return list.erase(it), true;
           return false;
         });
       },
       "the line wingShelfList has 5 complete shelves; it needs at least 6"},
      {"a ring in an obstacle",
       [&](StoreLayout& l) {
         visit(l.objects, [](std::vector<LayoutNode>&, std::vector<LayoutNode>::iterator it) {
           if (it->role != "shelf" || it->Setting("line") != "bagShelfList") return false;
           LayoutNode post;
           post.name = "Post";
           post.nav = "obstacle";
           // The post becomes a child of the shelf, so this position is relative to the shelf and
           // lands on the ring wherever the shelf stands.
           post.position = {0, 0.5f, 1.0f};
           it->children.push_back(post);
           return true;
         });
       },
       "its ring stands inside the obstacle"},
      {"a shelf without its tag",
       [&](StoreLayout& l) {
         visit(l.objects, [](std::vector<LayoutNode>&, std::vector<LayoutNode>::iterator it) {
           if (it->role != "shelf") return false;
           it->tag = "Untagged";
           return true;
         });
       },
       "a shelf must be tagged \"Shelf\""},
      // Trigger hooks reach only the collider's own object, so a trigger on a child never reaches the shelf.
      {"a shelf whose trigger is on a child",
       [&](StoreLayout& l) {
         visit(l.objects, [](std::vector<LayoutNode>&, std::vector<LayoutNode>::iterator it) {
           if (it->role != "shelf" || it->Setting("line") != "glassShelfList") return false;
           LayoutNode trigger;
           trigger.name = "Trigger";
           // The collider is copied to the child before the shelf's own is reset; the other way
           // round the child would get an empty one. The shelf then still has a trigger below it,
           // just not on its own object.
           trigger.collider = it->collider;
           it->collider.reset();
           it->children.push_back(trigger);
           return true;
         });
       },
       "needs its own collider with \"trigger\": true"},
      {"a runway point inside a bench",
       [&](StoreLayout& l) {
         // The first walk fetches the bench's position and the second moves the runway point onto
         // it. Both are children of StageZone, so their local positions can be compared directly.
         // The height is set to 0 to leave the point on the floor.
         engine::Vector3 bench{0, 0, 0};
         visit(l.objects, [&](std::vector<LayoutNode>&, std::vector<LayoutNode>::iterator it) {
           if (it->name == "BenchR1") return bench = it->position, true;
           return false;
         });
         visit(l.objects, [&](std::vector<LayoutNode>&, std::vector<LayoutNode>::iterator it) {
           if (it->role != "point" || it->Setting("name") != "endCatwalkPos") return false;
           it->position = {bench.x, 0, bench.z};
           return true;
         });
       },
       "StageZone/EndCatwalkPos: the point stands inside the obstacle StageZone/BenchR1"},
      {"a point off the floor",
       [&](StoreLayout& l) {
         visit(l.objects, [](std::vector<LayoutNode>&, std::vector<LayoutNode>::iterator it) {
           if (it->role != "point" || it->Setting("name") != "initPos") return false;
           it->position = {0, 0, -40};
           return true;
         });
       },
       "ShopZone/InitPos: the point stands on no walkable floor"},
      {"a station in a moved group",
       [&](StoreLayout& l) {
         visit(l.objects, [](std::vector<LayoutNode>&, std::vector<LayoutNode>::iterator it) {
           if (it->name != "Stations") return false;
           it->position = {0, 0, 5};
           return true;
         });
       },
       "Stations/mainCamStat: a station must stand in groups that are not moved"},
      {"a second door",
       [&](StoreLayout& l) {
         LayoutNode door;
         door.name = "Door2";
         door.role = "door";
         l.objects.push_back(door);
       },
       "2 objects are the door"},
  };
  for (const Case& c : cases) {
    // Each case breaks a copy of its own, so damage does not add up and a message found can be
    // laid to that one change.
    StoreLayout broken = *good;
    c.breakIt(broken);
    const auto problems = CheckStoreLayout(broken);
    EXPECT_TRUE(Mentions(problems, c.message)) << c.what << ": expected \"" << c.message << "\" in:\n" << Joined(problems);
  }
}

}  // namespace
