// The localisation dictionary's content.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

/// Number of language columns of every dictionary value.
inline constexpr int kLanguageColumns = 55;

/// Column that holds the English text.
inline constexpr int kEnglishColumn = 13;

/// Every key phrase the game looks up, spaces included, exactly as the game passes it.
const std::vector<std::string>& languageKeys();

/// The dictionary as an XML property list: each key maps to kLanguageColumns strings.
std::string languagePlist();

}  // namespace assetgen
