/*
 * Turns one line of manifest text into a Statement by reading it once from left to right.
 * parseStatement first takes an optional place, then parseClaim picks the claim by its opening
 * phrase and fills the fields that claim uses, and finally nothing may be left over. Both work on
 * one Reader, whose position moves forward as pieces match. The place has to be read first because
 * many claims are refused without one.
 */
#include "tools/assetgen/manifest_statements.h"

#include <cctype>
#include <cstdlib>

namespace assetgen {
namespace {

// Reads a statement left to right; every step returns false once something did not match.
class Reader {
public:
    // The text is held by reference, so it must outlive the Reader; parseStatement passes its own
    // argument, which does.
    explicit Reader(const std::string& s) : s_(s) {}

    bool done() {
        skip();
        return i_ >= s_.size();
    }
    // A word or punctuation, matched exactly.
    bool lit(const char* word) {
        // Blanks before the literal may vary, but those inside a phrase must match exactly: "lies
        // under" with two spaces is not "lies under". On a mismatch only the leading blanks have
        // been consumed, so the caller can try another literal at the same place.
        skip();
        size_t n = std::char_traits<char>::length(word);
        if (s_.compare(i_, n, word) != 0) return false;
        // Words end at a word boundary ("scale" must not match "scaled").
        if (std::isalpha(static_cast<unsigned char>(word[n - 1])) && i_ + n < s_.size() &&
            std::isalpha(static_cast<unsigned char>(s_[i_ + n])))
            return false;
        i_ += n;
        return true;
    }
    // Tries a literal without consuming anything when it is not there.
    bool peek(const char* word) {
        size_t keep = i_;
        bool ok = lit(word);
        i_ = keep;
        return ok;
    }
    // strtod takes the longest number it finds, so "6px" gives 6 and leaves "px" for the next
    // step. When there is no number, *v has still been overwritten with 0.
    bool num(double* v) {
        skip();
        const char* begin = s_.c_str() + i_;
        char* end = nullptr;
        *v = std::strtod(begin, &end);
        if (end == begin) return false;
        i_ += size_t(end - begin);
        return true;
    }
    // A failure partway leaves the position inside the pair, so a caller has to give up on the
    // statement instead of trying another form.
    bool pair(double* a, double* b) { return lit("(") && num(a) && lit(",") && num(b) && lit(")"); }
    bool box(Box* b) {
        if (!pair(&b->x0, &b->y0) || !lit("-") || !pair(&b->x1, &b->y1)) return false;
        // Reversed and zero-sized boxes are refused, which keeps the order that Box promises.
        return b->x0 < b->x1 && b->y0 < b->y1;
    }
    bool quoted(std::string* out) {
        skip();
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        // There is no escape character, so the text ends at the very next quote. Empty quotes
        // succeed here, and parseClaim refuses the empty text.
        size_t close = s_.find('"', i_ + 1);
        if (close == std::string::npos) return false;
        *out = s_.substr(i_ + 1, close - i_ - 1);
        i_ = close + 1;
        return true;
    }
    // A file name: everything up to the next space.
    bool word(std::string* out) {
        skip();
        const size_t end = s_.find_first_of(" \t", i_);
        *out = s_.substr(i_, end == std::string::npos ? std::string::npos : end - i_);
        i_ = end == std::string::npos ? s_.size() : end;
        return !out->empty();
    }
    // "at (X, Y)", then optionally "scale S", "scale SX x SY" and "anchor (AX, AY)".
    bool placement(Placement* p) {
        if (!lit("at") || !pair(&p->x, &p->y)) return false;
        // Set as soon as the position is read; parseClaim tests it for claims that need the file
        // to be placed.
        p->given = true;
        if (lit("scale")) {
            if (!num(&p->scaleX)) return false;
            // A single number scales both axes: "scale 2" gives 2 by 2, while "scale 2 x 3"
            // replaces the second value with 3. A lone negative number therefore mirrors both
            // ways.
            p->scaleY = p->scaleX;
            if (lit("x") && !num(&p->scaleY)) return false;
        }
        if (lit("anchor") && !pair(&p->anchorX, &p->anchorY)) return false;
        // A zero scale would flatten the file to nothing; negative ones pass because they mirror.
        return p->scaleX != 0 && p->scaleY != 0;
    }

private:
    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    const std::string& s_;
    size_t i_ = 0;
};

// Expects st->at to be filled already. The first phrase that matches decides the claim, and a
// mistake after it fails the statement without trying the remaining forms.
bool parseClaim(Reader& r, Statement* st) {
    if (r.lit("clear of its edges by")) {
        st->claim = Claim::ClearOfEdges;
        return r.num(&st->amount) && st->amount >= 0 && r.lit("px");
    }
    if (r.lit("covers the")) {
        st->claim = Claim::CoversWindow;
        // Plain "covers the window" leaves both sizes at 0, which stands for both canvases;
        // "covers the 768 x 1024 window" names one. A size such as 1024 x 1024 is refused below.
        if (!r.lit("window") && !(r.num(&st->windowW) && r.lit("x") && r.num(&st->windowH) && r.lit("window")))
            return false;
        // The game's two canvases, portrait and landscape.
        const bool canvas = (st->windowW == 0 && st->windowH == 0) || (st->windowW == 768 && st->windowH == 1024) ||
                            (st->windowW == 1024 && st->windowH == 768);
        return st->at.given && canvas;
    }
    if (r.lit("stays inside")) {
        st->claim = Claim::StaysInside;
        return st->at.given && r.box(&st->box);
    }
    if (r.lit("shows its top")) {
        st->claim = Claim::ShowsTopAbove;
        return st->at.given && r.num(&st->amount) && st->amount > 0 && st->amount <= 100 && r.lit("%") &&
               r.lit("above y") && r.num(&st->lineY);
    }
    if (r.lit("the text")) {
        st->claim = Claim::TextFits;
        if (!r.quoted(&st->text) || st->text.empty() || !r.lit("size") || !r.num(&st->textSize) ||
            st->textSize <= 0 || !r.placement(&st->textAt) || !r.lit("fits inside"))
            return false;
        // The drawing has a position to measure against only if the file is placed, so this form
        // fails without "at". With an explicit box the text can be tested without a place for the
        // file.
        if (r.lit("its drawing")) return st->insideDrawing = st->at.given;
        return r.box(&st->box);
    }
    if (r.lit("gives text of colour")) {
        st->claim = Claim::Contrast;
        double c[3];
        if (!r.lit("(") || !r.num(&c[0]) || !r.lit(",") || !r.num(&c[1]) || !r.lit(",") || !r.num(&c[2]) ||
            !r.lit(")") || !r.lit("a contrast of at least") || !r.num(&st->amount) || st->amount < 1)
            return false;
        // The range is checked before the fraction is cut off, so 127.9 is stored as 127 but 255.5
        // is refused.
        for (int k = 0; k < 3; ++k) {
            if (c[k] < 0 || c[k] > 255) return false;
            st->rgb[k] = int(c[k]);
        }
        return true;
    }
    if (r.lit("clear at its corners by")) {
        st->claim = Claim::ClearCorners;
        return r.num(&st->amount) && st->amount > 0 && r.lit("px");
    }
    if (r.lit("lies under")) {
        st->claim = Claim::LiesUnder;
        return st->at.given && r.word(&st->other) && r.placement(&st->otherAt);
    }
    if (r.lit("shows through at")) {
        // Just the point is read, so otherAt.given stays false for this claim although x and y are
        // valid.
        st->claim = Claim::SeeThrough;
        return st->at.given && r.pair(&st->otherAt.x, &st->otherAt.y);
    }
    if (r.lit("is green from y")) {
        st->claim = Claim::Bands;
        // The green band needs some height, so equal or swapped lines are refused.
        return st->at.given && r.num(&st->lineY) && r.lit("and red from y") && r.num(&st->lineY2) &&
               st->lineY < st->lineY2;
    }
    return false;
}

}  // namespace

bool parseStatement(const std::string& text, Statement* out, std::string* why) {
    // Filled locally and moved out at the end, so *out is untouched on failure. The line field
    // stays 0, as the text carries no line number.
    Statement st;
    st.source = text;
    Reader r(text);
    // No claim begins with the word "at", so seeing it commits to a place, and a fault there gets
    // its own message.
    if (r.peek("at")) {
        if (!r.placement(&st.at) || !r.lit(",")) {
            if (why) *why = "bad place in '" + text + "' (want 'at (X, Y) scale S x S anchor (A, B), ...')";
            return false;
        }
    }
    // done() refuses trailing text, so a valid claim followed by extra words is an error.
    if (!parseClaim(r, &st) || !r.done()) {
        if (why) *why = "cannot read the statement '" + text + "' (see the forms at the top of the manifest)";
        return false;
    }
    *out = std::move(st);
    return true;
}

// Works on a copy, so the statement keeps its '|' form: "Happy|Day" comes back as two lines.
std::string statementLines(const Statement& s) {
    std::string t = s.text;
    for (char& c : t)
        if (c == '|') c = '\n';
    return t;
}

}  // namespace assetgen
