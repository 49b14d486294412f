/*
 * Composes the fatal text, shows it through the kit or, without one, through the platform, then
 * ends the process without returning.
 */
#include "program/fatal.h"

#include "base/text.h"
#include "kit/kit.h"
#include "program/fatal_platform.h"

namespace program {

std::string fatalErrorText(std::optional<long> code, std::string_view messageUtf8) {
    std::string text = "运行时出错!\n\n";
    // A present code of 0 is still printed; only nullopt drops the line.
    if (code) text += "错误代码：" + std::to_string(*code) + "\n\n";
    text += "错误信息：";
    text += messageUtf8;
    return text;
}

void fatalError(kit::Kit* kit, std::optional<long> code, std::string_view messageUtf8) {
    const std::string text = fatalErrorText(code, messageUtf8);
    if (kit) {
        kit->showMessage(base::utf8ToCp936(text), "");
    } else {
        platform::reportWithoutKit(text);
    }
    platform::exitFatally();
}

}  // namespace program
