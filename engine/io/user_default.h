// The stored settings: int, bool, float and string values by key, kept in an XML property list
// ("UserDefault.xml" in the writable directory) that a shell program may share.
#pragma once

#include "engine/io/plist.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

/// What the observer hears: a value set, or the store flushed.
struct SettingEvent {
    enum class Kind { Set, Flush };
    Kind kind = Kind::Set;
    std::string key;    ///< empty for Flush
    std::string type;   ///< "int", "bool", "float" or "string"; empty for Flush
    std::string value;  ///< the value as text ("12", "true", "0.5", the string itself)
};

class UserDefault {
public:
    /// The one store. It loads lazily, at the first read or write.
    static UserDefault& getInstance();

    /// The value under `key`; `defaultValue` when missing. A value of another type converts:
    /// numbers truncate, numeric strings parse, bools read as 0 or 1.
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    /// Booleans; non-zero numbers and "true"/"YES"/numeric non-zero strings read as true.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    /// Strings; numbers and bools read as their text.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    /// Sets the value in memory (O(log n)); flush() writes it out.
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    /// Whether a value is stored under `key`.
    bool hasKey(const std::string& key);
    /// Every stored key, in sorted (byte) order. O(number of keys).
    std::vector<std::string> keys();
    /// Removes the value; the next flush writes the store without it.
    void deleteValueForKey(const std::string& key);

    /// Writes the whole store atomically (temp file, sync, rename). False when it could not;
    /// the file on disk then still holds the previous store.
    bool flush();

    /// Uses the store at `path` from now on, reloading it (unflushed values are dropped).
    /// "" goes back to UserDefault.xml in the writable directory.
    void setStorePath(const std::string& path);
    /// The file the store lives in.
    std::string getStorePath();
    /// Drops what is in memory and reads the file again. A file that cannot be parsed is renamed
    /// to "<name>.corrupt-<time>" (never deleted) and the store starts empty.
    void reload();

    /// Called for every set and every flush (the headless trace); an empty function to stop.
    void setObserver(std::function<void(const SettingEvent&)> observer);

private:
    UserDefault() = default;
    void ensureLoaded();
    const PlistValue* lookup(const std::string& key);
    void set(const std::string& key, PlistValue value, const char* type, std::string text);
    void notify(const SettingEvent& event);

    std::string path_;
    bool loaded_ = false;
    PlistValue store_{PlistDict{}};
    std::function<void(const SettingEvent&)> observer_;
};

}  // namespace engine
