// A small skeleton written out in each editor encoding, for the skeleton tests.
//
// Bones: root (scaleX 2) and arm (child at (10, 0), length 20).
// Slots: body on root showing "body", hand on arm showing "hand" (colour ff8000ff).
// "wave" (3 s): arm rotate 0 (no time) -> 90 at 1 stepped -> 0 at 2, bezier -> 90 at 3;
//               arm translate (0,0) -> (20,-10) at 2; hand colour white -> transparent black at 2.
// "jump" (0.75 s, from an event key): root translate y 0 -> 50 at 0.5; arm rotate -30 (no time);
//               hand attachment "hand2" at 0.25.
#pragma once

#include <string>

namespace skeleton_fixture {

enum class Encoding {
    V37,       // skins as an object, curve as [c1, c2, c3, c4], "angle", "color"
    V38,       // skins as a list, curve as a number with c2..c4 keys
    V4,        // skins as a list, absolute curve points per value, "value", "rgba"
};

inline void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

inline std::string skeletonJson(Encoding e) {
    std::string j = R"({
  "skeleton": {"spine": "VERSION", "width": 40, "height": 30},
  "bones": [
    {"name": "root", "scaleX": 2},
    {"name": "arm", "parent": "root", "x": 10, "length": 20}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "hand", "bone": "arm", "color": "ff8000ff", "attachment": "hand"}
  ],
  "skins": SKINS,
  "events": {"stomp": {}},
  "animations": {
    "wave": {
      "bones": {"arm": {
        "rotate": [
          {"ROT": 0},
          {"time": 1, "ROT": 90, "curve": "stepped"},
          {"time": 2, "ROT": 0, BEZIER},
          {"time": 3, "ROT": 90}
        ],
        "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 2, "x": 20, "y": -10}]
      }},
      "slots": {"hand": {"COLOR": [{"time": 0, "color": "ffffffff"}, {"time": 2, "color": "00000000"}]}}
    },
    "jump": {
      "bones": {
        "root": {"translate": [{"time": 0, "y": 0}, {"time": 0.5, "y": 50}]},
        "arm": {"rotate": [{"ROT": -30}]}
      },
      "slots": {"hand": {"attachment": [{"time": 0.25, "name": "hand2"}]}},
      "events": [{"time": 0.75, "name": "stomp"}]
    }
  }
})";
    const std::string attachments = R"({
      "body": {"body": {"width": 20, "height": 10}},
      "hand": {"hand": {"x": 5, "width": 8, "height": 8}, "hand2": {"x": 5, "width": 6, "height": 6},
               "shape": {"type": "mesh", "uvs": [], "vertices": []}}
    })";
    switch (e) {
        case Encoding::V37:
            replaceAll(j, "VERSION", "3.7.94");
            replaceAll(j, "SKINS", "{\"default\": " + attachments + "}");
            // Control points (0, 1), (0, 1): the value leaps early.
            replaceAll(j, "BEZIER", "\"curve\": [0, 1, 0, 1]");
            replaceAll(j, "ROT", "angle");
            replaceAll(j, "COLOR", "color");
            break;
        case Encoding::V38:
            replaceAll(j, "VERSION", "3.8.99");
            replaceAll(j, "SKINS", "[{\"name\": \"default\", \"attachments\": " + attachments + "}]");
            replaceAll(j, "BEZIER", "\"curve\": 0, \"c2\": 1, \"c3\": 0, \"c4\": 1");
            replaceAll(j, "ROT", "angle");
            replaceAll(j, "COLOR", "color");
            break;
        case Encoding::V4:
            replaceAll(j, "VERSION", "4.1.24");
            replaceAll(j, "SKINS", "[{\"name\": \"default\", \"attachments\": " + attachments + "}]");
            // The same curve in absolute (time, value) units over the key span 2 s..3 s, 0..90.
            replaceAll(j, "BEZIER", "\"curve\": [2, 90, 2, 90]");
            replaceAll(j, "ROT", "value");
            replaceAll(j, "COLOR", "rgba");
            break;
    }
    return j;
}

}  // namespace skeleton_fixture
