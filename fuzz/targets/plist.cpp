// Property lists: whatever parses must write out and parse again.
#include <cstdlib>
#include <string>

#include "engine/io/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto v = engine::parsePlist(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!v) return 0;
    (void)v->asInt();
    (void)v->asReal();
    (void)v->asBool();
    if (!engine::parsePlist(engine::serializePlist(*v), "fuzz again")) std::abort();
    return 0;
}
