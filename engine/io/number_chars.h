// Locale-free shortest text of floating-point numbers and its reading back: std::to_chars and
// std::from_chars, with a stand-in where the standard library lacks their floating-point forms
// (the page's WebAssembly one).
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

#if defined(__cpp_lib_to_chars)
template <class T>
std::to_chars_result floatToChars(char* first, char* last, T v) {
    return std::to_chars(first, last, v);
}
inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& v) {
    return std::from_chars(first, last, v);
}
#else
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
/// Reads a number as std::from_chars does: no leading space or sign other than '-'.
inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& v) {
    if (first == last || *first == ' ' || *first == '+' || *first == '\t' || *first == '\n') return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* at = first + (end - text.c_str());
    if (errno == ERANGE) return {at, std::errc::result_out_of_range};
    v = d;
    return {at, std::errc()};
}
#endif

}  // namespace engine
