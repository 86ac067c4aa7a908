// Geometry statements of the manifest: lines under a file's row that say where the
// file is shown and what it must cover, stay inside or show. The manifest's head
// lists the forms; `cakeparty --check-assets` holds every pack to them.
#pragma once

#include <string>

namespace assetgen {

/// Where a statement shows its file, in design points: the anchor lands on (x, y).
/// Skeletons ignore the anchor (their origin lands on (x, y)).
struct Placement {
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;    ///< negative mirrors
    double anchorX = 0.5, anchorY = 0.5;
    bool given = false;               ///< false: the statement names no place
};

/// A rectangle in design points, x0 < x1 and y0 < y1 (y up).
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

enum class Claim {
    ClearOfEdges,   ///< the drawing keeps `amount` pixels clear of the picture's edges
    CoversWindow,   ///< placed, the drawing covers the window (both canvases, or `windowW` × `windowH`)
    StaysInside,    ///< placed, the drawing stays inside `box`
    ShowsTopAbove,  ///< placed, the top `amount` % of the drawing is above y `lineY`
    TextFits,       ///< the text, measured in the game's font, fits inside `box` (or the drawing)
    Contrast,       ///< text of colour `rgb` on the drawing reaches a contrast of `amount`
    ClearCorners,   ///< the four `amount` × `amount` px squares at the picture's corners are clear
    LiesUnder,      ///< placed, every drawn pixel lies under the drawing of `other`, placed at `otherAt`
    Bands,          ///< placed, down its middle: yellow below y `lineY`, green from it, red from `lineY2`
    SeeThrough,     ///< placed, the picture lets what lies behind it show at the point `otherAt`
};

struct Statement {
    Claim claim = Claim::ClearOfEdges;
    Placement at;                 ///< where the file itself is shown
    double amount = 0;            ///< px, percent or contrast ratio, by claim
    double lineY = 0;             ///< ShowsTopAbove
    double windowW = 0, windowH = 0;  ///< CoversWindow: one canvas only (0 × 0: 768 × 1024 and 1024 × 768)
    Box box;                      ///< StaysInside, TextFits
    bool insideDrawing = false;   ///< TextFits: the box is the placed drawing's
    std::string text;             ///< TextFits: lines separated by '|'
    double textSize = 0;          ///< TextFits: font size in points
    Placement textAt;             ///< TextFits: the label's centre and scale
    int rgb[3] = {0, 0, 0};       ///< Contrast: the text colour
    std::string source;           ///< the statement as written, for messages
    int line = 0;
    std::string other;            ///< LiesUnder: the file that covers this one
    Placement otherAt;            ///< LiesUnder: where that file is shown; SeeThrough: the point
    double lineY2 = 0;            ///< Bands: where red begins
};

/// Parses one statement (the text after the leading "- "); false with *why on a bad one.
bool parseStatement(const std::string& text, Statement* out, std::string* why);

/// The text of a TextFits statement with its '|' turned into line breaks.
std::string statementLines(const Statement& s);

}  // namespace assetgen
