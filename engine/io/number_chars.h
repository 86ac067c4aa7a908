// Locale-free shortest text of floating-point numbers and its reading back: std::to_chars and
// std::from_chars, with a stand-in where the standard library lacks their floating-point forms
// (the page's WebAssembly one).
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

// The stand-ins, always built so that they are tested beside the standard library's.
namespace portable {
/// The shortest text that reads back as `v`.
template <class T>
std::to_chars_result floatToChars(char* first, char* last, T v) {
    char buf[40];
    int n = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (T(std::strtod(buf, nullptr)) == v) break;
    }
    if (n <= 0 || n > last - first) return {last, std::errc::value_too_large};
    std::copy(buf, buf + n, first);
    return {first + n, std::errc()};
}
/// Reads a number as std::from_chars does: no leading space, no sign but '-', no hexadecimal.
inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& v) {
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    // strtod would read "0x1p3" whole; from_chars reads its "0".
    const size_t digits = text[0] == '-' ? 1 : 0;
    if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
        text.resize(digits + 1);
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* at = first + (end - text.c_str());
    // Out of range: past the largest double, or below the smallest one above 0 (a subnormal
    // result is a number, though strtod marks it too).
    if (errno == ERANGE && (d == 0 || std::isinf(d))) return {at, std::errc::result_out_of_range};
    v = d;
    return {at, std::errc()};
}
}  // namespace portable

#if defined(__cpp_lib_to_chars)
template <class T>
std::to_chars_result floatToChars(char* first, char* last, T v) {
    return std::to_chars(first, last, v);
}
inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& v) {
    return std::from_chars(first, last, v);
}
#else
template <class T>
std::to_chars_result floatToChars(char* first, char* last, T v) {
    return portable::floatToChars(first, last, v);
}
inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& v) {
    return portable::doubleFromChars(first, last, v);
}
#endif

}  // namespace engine
