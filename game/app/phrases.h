// The key phrases the game looks up in the localisation dictionary, gathered from where the
// game shows them, so a pack can be checked for every one.
#pragma once

#include <string>
#include <vector>

/// The two lines of the start screen's question.
inline constexpr const char* kWelcomeKeys[2] = {"  Are you ready to", "make birthday cake ?"};
/// The party's question before the room changes.
inline constexpr const char* kRoomQuestionKeys[2] = {"Do you want to", "change the room?"};
/// The three lines of the message once the party photo is saved.
inline constexpr const char* kPhotoSavedKeys[3] = {"Your image has ", "been saved to ", "your Camera Roll!"};

/// Every key phrase the game looks up, each once, in the order the game first shows them.
std::vector<std::string> gamePhrases();
