// The key phrases the game looks up in the localisation dictionary, gathered from where the
// game shows them, so a pack can be checked for every one.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

/// The two lines of the start screen's question.
inline constexpr std::initializer_list<const char*> kWelcomeKeys = {"  Are you ready to", "make birthday cake ?"};
/// The party's question before the room changes.
inline constexpr std::initializer_list<const char*> kRoomQuestionKeys = {"Do you want to", "change the room?"};
/// The party photo's message once the picture is in the gallery, and when it could not be.
inline constexpr std::initializer_list<const char*> kPhotoSavedKeys = {"Your image has ", "been saved to ",
                                                                       "your Camera Roll!"};
inline constexpr std::initializer_list<const char*> kPhotoNotSavedKeys = {"Could not save ", "the picture."};

/// Every key phrase the game looks up, each once, in the order the game first shows them.
std::vector<std::string> gamePhrases();
