/*
 * Tests the path from a downloaded settings document to the fields of RemoteSettings. A download
 * callback is given the settings address, its bytes are cut at the first NUL, and each key's value
 * is then read from between KEY[ and ]KEY, either returned alone or also stored in a record. Two
 * lists here repeat the expected key and field order, and the table under test is compared with
 * them row by row. No network is used: downloads are lambdas, and host names are set through
 * environment variables that are restored at the end of each scope.
 */
#include "settings/remote_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "settings/document.h"
#include "settings/hosts.h"
#include "scoped_env.h"

namespace {

using settings::RemoteSettings;

std::string gbk(std::string_view utf8) { return base::utf8ToCp936(utf8); }

// Tests use the position in this list as an index into settingKeys(), so both must change
// together, along with kFieldOrder when the new key has a field.
const std::vector<std::string_view> kTableOrder = {
    "标题3网址", "广告网址", "公告网址", "标题公告", "任务大厅", "发布任务", "接手任务", "购买碎银",
    "单号工具", "淘宝小号", "标题文字1", "标题文字3", "网页网址", "快递查询网址", "单号生成器",
};

// Has no entries for the two caption keys, at positions 10 and 11 of kTableOrder, so its indexes
// fall behind from there: key 12 belongs to field 10, homePage.
const std::vector<std::string RemoteSettings::*> kFieldOrder = {
    &RemoteSettings::titleLink,       &RemoteSettings::advertPage,      &RemoteSettings::noticePage,
    &RemoteSettings::headlinePage,    &RemoteSettings::taskHallPage,    &RemoteSettings::publishTaskPage,
    &RemoteSettings::takeTaskPage,    &RemoteSettings::buySilverPage,   &RemoteSettings::trackingToolLink,
    &RemoteSettings::shopAccountsLink, &RemoteSettings::homePage,       &RemoteSettings::parcelQueryPage,
    &RemoteSettings::generatorLink,
};

// Reads every key of the table into a fresh record; the captions go to `captions`.
RemoteSettings readAll(std::string_view document, std::vector<std::string>* captions = nullptr) {
    RemoteSettings read;
    for (const settings::SettingKey& key : settings::settingKeys()) {
        // readInto both stores the value, when the key has a field, and returns it. For captions
        // the returned value is the only result, so it is collected below in table order.
        std::string value = settings::readInto(read, document, key.key);
        if (key.field == nullptr && captions != nullptr) captions->push_back(std::move(value));
    }
    return read;
}

// KEY[value]KEY for every key, the value being the key's position in the table.
std::string documentWithAllKeys(bool reversed, std::string_view separator) {
    // Reversing changes only where a key stands in the text. Its value still carries the table
    // index, so each key has a distinct value and a mix-up between keys shows.
    std::vector<std::size_t> order(kTableOrder.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (reversed) std::reverse(order.begin(), order.end());
    // Text that belongs to no key, so that even the first marker is not at offset 0.
    std::string document = gbk("说明文字\n");
    for (std::size_t i : order) {
        const std::string key = gbk(kTableOrder[i]);
        document += key + "[http://example.test/" + std::to_string(i) + "]" + key;
        document += separator;
    }
    return document;
}

TEST(SettingKeys, FifteenRowsInTableOrderWithMarkersFromTheKey) {
    const auto& keys = settings::settingKeys();
    ASSERT_EQ(keys.size(), kTableOrder.size());
    // Advances only on rows that have a field. The final check that it reached the end of
    // kFieldOrder catches a field that no key fills.
    std::size_t fieldIndex = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(std::string(kTableOrder[i]));
        EXPECT_EQ(keys[i].key, kTableOrder[i]);
        EXPECT_EQ(keys[i].keyCp936, gbk(kTableOrder[i]));
        EXPECT_EQ(keys[i].startMarker, std::string(keys[i].keyCp936) + "[");
        EXPECT_EQ(keys[i].endMarker, "]" + std::string(keys[i].keyCp936));
        const bool caption = kTableOrder[i] == "标题文字1" || kTableOrder[i] == "标题文字3";
        if (caption) {
            EXPECT_EQ(keys[i].field, nullptr);
        } else {
            // Asserted before the list is indexed, so a surplus field key fails the test instead
            // of reading past the end.
            ASSERT_LT(fieldIndex, kFieldOrder.size());
            EXPECT_EQ(keys[i].field, kFieldOrder[fieldIndex++]);
        }
        // Compares addresses: the lookup has to return the table's own row, not an equal copy.
        EXPECT_EQ(settings::findSettingKey(kTableOrder[i]), &keys[i]);
    }
    EXPECT_EQ(fieldIndex, kFieldOrder.size());
}

TEST(SettingKeys, MarkersAreCodePage936Bytes) {
    const settings::SettingKey* key = settings::findSettingKey("标题公告");
    ASSERT_NE(key, nullptr);
    // Spelled out as bytes, two for each of the four characters, so that this check does not
    // depend on the converter that the other tests use for their expected values.
    EXPECT_EQ(key->startMarker, "\xB1\xEA\xCC\xE2\xB9\xAB\xB8\xE6[");
    EXPECT_EQ(key->endMarker, "]\xB1\xEA\xCC\xE2\xB9\xAB\xB8\xE6");
}

// The text does contain a well-formed value for this key, so the empty result comes from the key
// not being in the table. The field filled beforehand shows that an unknown key leaves the record
// alone.
TEST(SettingKeys, UnknownKeyIsEmpty) {
    EXPECT_EQ(settings::findSettingKey("标题文字2"), nullptr);
    RemoteSettings read;
    read.homePage = "kept";
    EXPECT_EQ(settings::readInto(read, gbk("标题文字2[x]标题文字2"), "标题文字2"), "");
    EXPECT_EQ(settings::readSetting(gbk("标题文字2[x]标题文字2"), "标题文字2"), "");
    EXPECT_EQ(read.homePage, "kept");
}

TEST(SettingsDocument, EmptyDocumentGivesEmptyValues) {
    std::vector<std::string> captions;
    const RemoteSettings read = readAll("", &captions);
    for (auto field : kFieldOrder) EXPECT_EQ(read.*field, "");
    EXPECT_EQ(captions, (std::vector<std::string>{"", ""}));
}

TEST(SettingsDocument, OnlyTheHomePageKey) {
    // The value has a colon, a query and two-byte characters, all of which must come through
    // unchanged.
    const std::string address = "http://127.0.0.1:18936/home.html?a=1&b=" + gbk("中文");
    std::vector<std::string> captions;
    const RemoteSettings read = readAll(gbk("网页网址[") + address + gbk("]网页网址"), &captions);
    for (auto field : kFieldOrder) {
        // Also checks that the other twelve fields stay empty, so one key's value cannot end up in
        // another's field.
        EXPECT_EQ(read.*field, field == &RemoteSettings::homePage ? address : "");
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"", ""}));
}

TEST(SettingsDocument, KeysInAnyOrderOnOneLineOrMany) {
    const struct {
        const char* name;
        bool reversed;
        const char* separator;
    } layouts[] = {
        {"table order, one line", false, " "},
        {"table order, a line each", false, "\r\n"},
        {"reversed, one line", true, ""},
        {"reversed, blank lines between", true, "\n\n"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::string document = documentWithAllKeys(layout.reversed, layout.separator);
        const auto& keys = settings::settingKeys();
        // Indexes keys and expected values alike, so each layout must give the same fifteen values
        // wherever the keys stand.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(settings::readSetting(document, keys[i]), "http://example.test/" + std::to_string(i))
                << kTableOrder[i];
        }
    }
}

TEST(SettingsDocument, ChineseValuesKeptByteForByte) {
    const std::string left = gbk("岚鹊任务平台");
    const std::string right = gbk("联系客服");
    const std::string document = gbk("标题文字1[") + left + gbk("]标题文字1\n标题文字3[") + right + gbk("]标题文字3\n");
    // Written as bytes to show that the value stays in code page 936 and is not converted to UTF-8
    // on the way out.
    EXPECT_EQ(settings::readSetting(document, "标题文字1"), "\xE1\xB0\xC8\xB5\xC8\xCE\xCE\xF1\xC6\xBD\xCC\xA8");
    EXPECT_EQ(settings::readSetting(document, "标题文字3"), right);
}

TEST(SettingsDocument, RightCaptionAndItsLinkComeFromDifferentKeys) {
    const std::string document =
        gbk("标题3网址[http://link.test/]标题3网址 标题文字3[联系客服]标题文字3 标题文字2[不用]标题文字2");
    RemoteSettings read;
    EXPECT_EQ(settings::readInto(read, document, "标题文字3"), gbk("联系客服"));
    // The caption key has no field, so reading it must leave the link empty until the link's own
    // key is read.
    EXPECT_EQ(read.titleLink, "");
    EXPECT_EQ(settings::readInto(read, document, "标题3网址"), "http://link.test/");
    EXPECT_EQ(read.titleLink, "http://link.test/");
}

TEST(SettingsDocument, EveryReadReplacesTheField) {
    RemoteSettings read;
    settings::readInto(read, gbk("快递查询网址[http://a.test/]快递查询网址"), "快递查询网址");
    EXPECT_EQ(read.parcelQueryPage, "http://a.test/");
    // The record is reused on purpose: a key that is absent from the new document must clear the
    // old value, not keep it.
    settings::readInto(read, "", "快递查询网址");
    EXPECT_EQ(read.parcelQueryPage, "");
}

TEST(SettingsDocument, MarkersIgnoreCaseOfLetters) {
    // The keys hold no letters, but the values around them may.
    const std::string document = gbk("网页网址[HTTP://A.TEST/]网页网址");
    EXPECT_EQ(settings::readSetting(document, "网页网址"), "HTTP://A.TEST/");
}

TEST(DocumentText, BytesUpToTheFirstNul) {
    // The expected text in the second row is split before "b" because b is a hex digit and would
    // otherwise join the escape.
    const struct {
        const char* name;
        settings::Bytes bytes;
        std::string expected;
    } cases[] = {
        {"empty", {}, ""},
        {"no NUL", {'a', 0xB0, 0xA1, 'b'}, "a\xB0\xA1" "b"},
        {"NUL in the middle", {'a', 'b', 0, 'c'}, "ab"},
        {"NUL first", {0, 'a'}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings::documentText(c.bytes), c.expected);
    }
}

TEST(FetchSettingsDocument, AsksForTheSettingsAddressAndStopsAtNul) {
    // The object needs a name: an unnamed temporary would restore the variable before the fetch
    // runs.
    const ScopedEnv host("LANQUE_SETTINGS_HOST", "settings.test:8080");
    std::vector<std::string> asked;
    const std::string document = settings::fetchSettingsDocument([&](const std::string& address) {
        asked.push_back(address);
        return settings::Bytes{'K', '[', 'v', ']', 'K', 0, 'x'};
    });
    // Comparing the whole list also proves that the callback ran exactly once.
    EXPECT_EQ(asked, (std::vector<std::string>{"http://settings.test:8080/kelpwing/en.txt"}));
    EXPECT_EQ(document, "K[v]K");
}

TEST(FetchSettingsDocument, FailedDownloadIsEmpty) {
    EXPECT_EQ(settings::fetchSettingsDocument([](const std::string&) { return settings::Bytes{}; }), "");
    // An empty callback has to give the same empty document as a download that returned no bytes.
    EXPECT_EQ(settings::fetchSettingsDocument(nullptr), "");
}

TEST(Hosts, EnvironmentOverridesTheBuiltInValue) {
    // Pairs each variable with the function that reads it. The same function is called again after
    // each change, so a value remembered from the first call would fail.
    const struct {
        const char* variable;
        std::string (*read)();
    } hosts[] = {
        {"LANQUE_SETTINGS_HOST", settings::settingsHost},
        {"LANQUE_VENDOR2_HOST", settings::vendor2Host},
        {"LANQUE_SEARCH_PAGE", settings::searchPage},
        {"LANQUE_CHAT_HOST", settings::chatHost},
        {"LANQUE_SUPPORT_UIN", settings::supportUin},
    };
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.variable);
        std::string builtIn;
        {
            // Clears the variable first, so that a value set in the caller's shell is not mistaken
            // for the built-in one.
            const ScopedEnv unset(host.variable, std::nullopt);
            builtIn = host.read();
        }
        EXPECT_FALSE(builtIn.empty());
        {
            // A variable that is set but empty counts as not set, and the built-in value is used.
            const ScopedEnv empty(host.variable, "");
            EXPECT_EQ(host.read(), builtIn);
        }
        const ScopedEnv set(host.variable, "override.test:1");
        EXPECT_EQ(host.read(), "override.test:1");
    }
}

TEST(Hosts, SettingsAddressUsesTheSettingsHost) {
    // The host's port must be carried into the address, between the scheme and the fixed path.
    const ScopedEnv host("LANQUE_SETTINGS_HOST", "10.0.0.1:81");
    EXPECT_EQ(settings::settingsAddress(), "http://10.0.0.1:81/kelpwing/en.txt");
}

}  // namespace
