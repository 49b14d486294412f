// The settings document the tests of the real program serve, built over the
// program's own key table, so that it always holds every key in its order.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace desktop {

// key[value]key and a line end, the key in CP936; `value` is CP936 already.
std::string documentEntry(std::string_view utf8Key, std::string_view value);

// Every key, in the table's order: an address of the test server, made by
// `page` from a short page name (title, ad, notice, headline, hall, publish,
// take, buy, tool, shop, home, parcel, gen), and the two captions'
// texts. A key of `replaced` (UTF-8 key to CP936 value) gets that instead.
std::string portalDocument(const std::function<std::string(std::string_view page)>& page,
                           const std::map<std::string, std::string>& replaced = {});

}  // namespace desktop
