/*
 * Builds a settings text in CP936 by walking the program's key table and writing one entry per key
 * that has a value. A replacement from the caller wins over the fixed rows of kValues, and the
 * table alone decides the order.
 */
#include "settings_document.h"

#include "base/text.h"
#include "settings/remote_settings.h"

namespace desktop {

namespace {

// Each row fills either `page` or `caption`; portalDocument takes the caption when `page` is
// empty.
struct Value {
    std::string_view key;
    std::string_view page;     // a page of the test server, or
    std::string_view caption;  // a caption's text (UTF-8)
};

// key              page        caption
constexpr Value kValues[] = {
    {"标题3网址", "title", ""},   {"广告网址", "ad", ""},       {"公告网址", "notice", ""},
    {"标题公告", "headline", ""}, {"任务大厅", "hall", ""},     {"发布任务", "publish", ""},
    {"接手任务", "take", ""},     {"购买碎银", "buy", ""},      {"单号工具", "tool", ""},
    {"淘宝小号", "shop", ""},     {"标题文字1", "", "岚鹊任务平台"}, {"标题文字3", "", "联系客服"},
    {"网页网址", "home", ""},     {"快递查询网址", "parcel", ""}, {"单号生成器", "gen", ""},
};

}  // namespace

// Only the key is converted. Key K with value V gives K[V]K and a line end, V being copied byte
// for byte.
std::string documentEntry(std::string_view utf8Key, std::string_view value) {
    const std::string key = base::utf8ToCp936(utf8Key);
    return key + "[" + std::string(value) + "]" + key + "\r\n";
}

std::string portalDocument(const std::function<std::string(std::string_view page)>& page,
                           const std::map<std::string, std::string>& replaced) {
    std::string document;
    for (const settings::SettingKey& key : settings::settingKeys()) {
        // Looked up per table key, so a replacement whose key is not in the table has no effect.
        if (auto instead = replaced.find(std::string(key.key)); instead != replaced.end()) {
            document += documentEntry(key.key, instead->second);
            continue;
        }
        for (const Value& v : kValues) {
            if (v.key != key.key) continue;
            // The caption is UTF-8 and needs converting, while the result of `page` goes in
            // unchanged.
            document += documentEntry(key.key, v.page.empty() ? base::utf8ToCp936(v.caption) : page(v.page));
        }
    }
    return document;
}

}  // namespace desktop
