// What the web module's download rows and page menu show, decided without a display.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/gtk/web/download_progress_text.h"
#include "kit/gtk/web/page_menu_rules.h"

namespace kit::gtk {
namespace {

TEST(DownloadProgress, SaysWhatArrivedOfHowMuch) {
    struct Case {
        std::uint64_t received, total;
        const char* text;
    } const cases[] = {
        {0, 0, "已下载 0 B"},
        {1023, 0, "已下载 1023 B"},
        {1024, 4096, "已下载 1.0 KB / 4.0 KB"},
        {1258292, 5242880, "已下载 1.2 MB / 5.0 MB"},
        {1258291, 5242880, "已下载 1.1 MB / 5.0 MB"},
        // Rounded down: nearly all of it is not yet all of it.
        {5242879, 5242880, "已下载 4.9 MB / 5.0 MB"},
        {5242880, 5242880, "已下载 5.0 MB / 5.0 MB"},
        {3ull << 30, 0, "已下载 3.0 GB"},
        {(10ull << 30) + (1ull << 29), 11ull << 30, "已下载 10.5 GB / 11.0 GB"},
        // A server that sent more than it said: its total is wrong, so none.
        {2048, 1024, "已下载 2.0 KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressText(c.received, c.total), c.text) << c.received << " of " << c.total;
    }
}

// The labels in menu order, groups parted by " | ".
std::string menuFor(const MenuContext& context) {
    std::string text;
    int group = -1;
    for (const MenuEntryRow* row : menuEntries(context)) {
        if (group >= 0) text += row->group != group ? " | " : " ";
        group = row->group;
        text += row->label;
    }
    return text;
}

TEST(PageMenu, EntriesForWhatIsUnderThePointer) {
    struct Case {
        const char* name;
        MenuContext context;
        const char* entries;
    } const cases[] = {
        {"a fresh page", {}, "重新载入"},
        {"a page with history both ways", {.canGoBack = true, .canGoForward = true}, "后退 前进 重新载入"},
        {"a page one can only go back from", {.canGoBack = true}, "后退 重新载入"},
        {"a link", {.link = true, .canGoBack = true}, "在浏览器中打开链接 复制链接地址 链接另存为…"},
        {"a picture", {.image = true}, "复制图片 图片另存为…"},
        {"a picture that is a link", {.link = true, .image = true},
         "在浏览器中打开链接 复制链接地址 链接另存为… | 复制图片 图片另存为…"},
        {"a text field with its text selected",
         {.editable = true, .canGoBack = true, .canCut = true, .canCopy = true, .canPaste = true},
         "剪切 复制 粘贴 全选"},
        // What the engine cannot do now is not offered: an empty field, an
        // empty clipboard.
        {"an empty text field", {.editable = true, .canPaste = true}, "粘贴 全选"},
        {"a text field, nothing to paste", {.editable = true, .canCut = true, .canCopy = true}, "剪切 复制 全选"},
        {"selected text", {.selection = true, .canCopy = true}, "复制"},
        {"selected text in a link", {.link = true, .selection = true, .canCopy = true},
         "在浏览器中打开链接 复制链接地址 链接另存为… | 复制"},
    };
    for (const Case& c : cases) EXPECT_EQ(menuFor(c.context), c.entries) << c.name;
}

}  // namespace
}  // namespace kit::gtk
