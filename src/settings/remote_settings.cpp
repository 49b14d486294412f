/*
 * Turns a fixed list of keys into CP936 markers and uses them to cut values out of the settings
 * document. The table is built on first use and shared by all lookups, which find a row by its
 * UTF-8 key and hand its markers to extractBetween. The caller owns the document and the
 * RemoteSettings that receives a value.
 */
#include "settings/remote_settings.h"

#include "base/text.h"
#include "settings/extract.h"

namespace settings {
namespace {

struct KeyRow {
    std::string_view key;
    std::string RemoteSettings::*field;
};

// The document's keys in its table's order. The captions are shown, not kept.
constexpr std::array<KeyRow, 15> kKeyRows = {{
    // key              field
    {"标题3网址",       &RemoteSettings::titleLink},
    {"广告网址",        &RemoteSettings::advertPage},
    {"公告网址",        &RemoteSettings::noticePage},
    {"标题公告",        &RemoteSettings::headlinePage},
    {"任务大厅",        &RemoteSettings::taskHallPage},
    {"发布任务",        &RemoteSettings::publishTaskPage},
    {"接手任务",        &RemoteSettings::takeTaskPage},
    {"购买碎银",        &RemoteSettings::buySilverPage},
    {"单号工具",        &RemoteSettings::trackingToolLink},
    {"淘宝小号",        &RemoteSettings::shopAccountsLink},
    {"标题文字1",       nullptr},
    {"标题文字3",       nullptr},
    {"网页网址",        &RemoteSettings::homePage},
    {"快递查询网址",    &RemoteSettings::parcelQueryPage},
    {"单号生成器",      &RemoteSettings::generatorLink},
}};

// The CP936 texts the rows' string_views point into; built once, never moved.
struct KeyTable {
    std::array<std::string, 15> keys;
    std::array<std::string, 15> startMarkers;
    std::array<std::string, 15> endMarkers;
    std::array<SettingKey, 15> rows;

    KeyTable() {
        for (std::size_t i = 0; i < kKeyRows.size(); ++i) {
            keys[i] = base::utf8ToCp936(kKeyRows[i].key);
            // The key encloses its value on both sides: 广告网址[abc]广告网址 yields abc. A lone "]"
            // inside the value does not end it, because the end marker includes the key.
            startMarkers[i] = keys[i] + "[";
            endMarkers[i] = "]" + keys[i];
            // Filled last, since the views need the three strings in their final state; assigning
            // to a string afterwards could leave its view dangling.
            rows[i] = SettingKey{kKeyRows[i].key, keys[i], startMarkers[i], endMarkers[i], kKeyRows[i].field};
        }
    }
    // A copy's rows would still point into the strings of the table it was copied from.
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;
};

}  // namespace

const std::array<SettingKey, 15>& settingKeys() {
    static const KeyTable table;
    return table.rows;
}

const SettingKey* findSettingKey(std::string_view utf8Key) {
    for (const SettingKey& row : settingKeys()) {
        if (row.key == utf8Key) return &row;
    }
    return nullptr;
}

std::string readSetting(std::string_view document, const SettingKey& key) {
    return extractBetween(document, key.startMarker, key.endMarker);
}

std::string readSetting(std::string_view document, std::string_view utf8Key) {
    const SettingKey* key = findSettingKey(utf8Key);
    // An unknown key and a key absent from the document both give the empty text.
    return key ? readSetting(document, *key) : std::string();
}

std::string readInto(RemoteSettings& into, std::string_view document, std::string_view utf8Key) {
    const SettingKey* key = findSettingKey(utf8Key);
    if (key == nullptr) return {};
    std::string value = readSetting(document, *key);
    // A missing marker stores the empty text too, replacing whatever the field held before. The
    // captions have no field, so their value is only returned.
    if (key->field != nullptr) into.*(key->field) = value;
    return value;
}

}  // namespace settings
