// libFuzzer target: the fifteen keys read from arbitrary bytes as the portal
// reads them, plus the conversions the tools apply to the values.
#include <cstdint>
#include <string>

#include "../settings/extract_reference.h"
#include "base/text.h"
#include "settings/document.h"
#include "settings/remote_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string document = settings::documentText(settings::Bytes(data, data + size));
    if (document.find('\0') != std::string::npos) __builtin_trap();

    settings::RemoteSettings read;
    for (const settings::SettingKey& key : settings::settingKeys()) {
        const std::string value = settings::readInto(read, document, key.key);
        if (value != reference::extractBetween(document, key.startMarker, key.endMarker, 0, false)) __builtin_trap();
        if (key.field != nullptr && read.*(key.field) != value) __builtin_trap();
        if (value.size() > document.size()) __builtin_trap();
        const std::string shown = base::cp936ToUtf8(value);
        if (!value.empty() && shown.empty()) __builtin_trap();
    }
    base::utf8ToCp936(document);
    return 0;
}
