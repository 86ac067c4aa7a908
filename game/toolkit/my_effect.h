// Squash-and-stretch ("jelly") effects run on buttons and items when they are tapped.
#pragma once

namespace engine {
class Node;
}

class MyEffect {
public:
    /// Wobbles `sprite` through five absolute scale-tos of `d` seconds each (1.2; 1.0 x 1.2;
    /// 1.2 x 1.0; 1.0 x 1.2; 1.0), ending at scale 1. The last argument is not used.
    static void SimpleJelly(engine::Node* sprite, float d, float unused = 0);
    /// Squashes `sprite` to 40 % of its design height over `s` seconds, then springs back to
    /// the design scale over `d` seconds with a slight overshoot.
    static void SmartJelly(engine::Node* sprite, float d, float s);
};
