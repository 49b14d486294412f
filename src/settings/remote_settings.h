// The settings document's keys and the values the program keeps from it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace settings {

struct RemoteSettings {
    std::string titleLink;
    std::string advertPage;
    std::string noticePage;
    std::string headlinePage;
    std::string taskHallPage;
    std::string publishTaskPage;
    std::string takeTaskPage;
    std::string buySilverPage;
    std::string trackingToolLink;
    std::string shopAccountsLink;
    std::string homePage;
    std::string generatorLink;
    std::string parcelQueryPage;
};

struct SettingKey {
    std::string_view key;        // UTF-8, as written in the table
    std::string_view keyCp936;   // the same key in CP936
    std::string_view startMarker;  // CP936: key + "["
    std::string_view endMarker;    // CP936: "]" + key
    std::string RemoteSettings::*field;  // nullptr for the two captions
};

// The fifteen keys in the document table's order.
const std::array<SettingKey, 15>& settingKeys();
// Looks a key up by its UTF-8 name; nullptr when unknown.
const SettingKey* findSettingKey(std::string_view utf8Key);

// extractBetween with the key's markers, case ignored.
std::string readSetting(std::string_view document, const SettingKey& key);
std::string readSetting(std::string_view document, std::string_view utf8Key);
// Reads the key and, when it names a field, stores the value into it.
std::string readInto(RemoteSettings& into, std::string_view document, std::string_view utf8Key);

}  // namespace settings
