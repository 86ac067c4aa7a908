// On-screen words, looked up by their English key phrase.
#pragma once

/// Column 13 (English) of the key's array in the dictionary; "" for a missing key,
/// a value that is not an array of at least 14 strings, or no dictionary. The text
/// lives as long as the dictionary.
const char* MultiLanguageString(const char* key);
