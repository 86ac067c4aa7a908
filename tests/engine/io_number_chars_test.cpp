// The stand-ins for floating-point to_chars and from_chars (the page's standard library lacks
// them): numbers written read back exactly, and text reads as the standard library reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/io/number_chars.h"

using namespace engine;

namespace {

// The text is read back as a double and then narrowed to T, so a float passes when the double read
// from its text narrows to that same float.
template <class T>
void expectRoundTrip(T v) {
    char buf[64];
    const auto r = portable::floatToChars(buf, buf + sizeof buf, v);
    // ASSERT leaves the helper here on failure, since r.ptr marks the end of the text for every
    // check below.
    ASSERT_EQ(r.ec, std::errc()) << v;
    double back = 0;
    const auto p = portable::doubleFromChars(buf, r.ptr, back);
    ASSERT_EQ(p.ec, std::errc()) << std::string(buf, r.ptr);
    EXPECT_EQ(p.ptr, r.ptr);
    EXPECT_EQ(T(back), v) << std::string(buf, r.ptr);
    // No longer than the standard library's shortest text.
    char want[64];
    const auto w = std::to_chars(want, want + sizeof want, v);
    // Four spare characters allow a slightly longer form than the shortest, but not a tail of
    // needless digits.
    EXPECT_LE(r.ptr - buf, w.ptr - want + 4) << std::string(buf, r.ptr) << " against " << std::string(want, w.ptr);
}

}  // namespace

TEST(NumberChars, WrittenNumbersReadBackExactly) {
    for (const float f : {0.f, -0.f, 1.f, 0.8f, 0.05f, 1.0f / 3, 123456789.f, 1e-7f, 3.4e38f, -2.5f,
                          std::numeric_limits<float>::denorm_min()})
        expectRoundTrip(f);
    for (const double d : {0.0, 0.1, 1.0 / 3, 2.0 / 3 * 1e300, 5e-324, -1234.5678, 16.666666666666668})
        expectRoundTrip(d);
    // Three characters cannot hold 0.123456, and too little room must be reported as std::to_chars
    // reports it.
    char tiny[3];
    EXPECT_EQ(portable::floatToChars(tiny, tiny + sizeof tiny, 0.123456f).ec, std::errc::value_too_large);
}

TEST(NumberChars, TextReadsAsTheStandardLibraryReadsIt) {
    // The stopping place matters as much as the value: "12abc" gives 12 and stops after two
    // characters, while " 1" and "+1" are refused, because from_chars skips neither blanks nor a
    // plus sign.
    for (const std::string text : {"1.5", "-0.25", "1e3", "12abc", "0x10", "-0x1p3", ".5", "5.", "1e999", "-1e999",
                                   "1e-999", " 1", "+1", "", "-", "abc", "inf", "-nan", "1e", "1e+"}) {
        double want = -7, got = -7;
        const auto w = std::from_chars(text.data(), text.data() + text.size(), want);
        const auto g = portable::doubleFromChars(text.data(), text.data() + text.size(), got);
        EXPECT_EQ(g.ec, w.ec) << '"' << text << '"';
        EXPECT_EQ(g.ptr - text.data(), w.ptr - text.data()) << '"' << text << '"';
        // NaN never equals itself, so for "-nan" only the error code and the stopping place are
        // compared.
        if (w.ec == std::errc() && !std::isnan(want)) {
            EXPECT_EQ(got, want) << '"' << text << '"';
        }
    }
}
