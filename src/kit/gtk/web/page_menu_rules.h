// Which entries a page's context menu offers, and what they say: the
// program's own, in Chinese, and never the engine's developer tools. Pure
// rules, shared with the kit's tests.
#pragma once

#include <vector>

namespace kit::gtk {

// What was under the pointer, where the view can go, and which editing
// steps the engine can take there (nothing to cut without a selection,
// nothing to paste from an empty clipboard).
struct MenuContext {
    bool link = false, image = false, editable = false, selection = false;
    bool canGoBack = false, canGoForward = false;
    bool canCut = false, canCopy = false, canPaste = false;
};

enum class MenuEntry {
    OpenLinkInBrowser,
    CopyLinkAddress,
    SaveLinkAs,
    CopyImage,
    SaveImageAs,
    Cut,
    Copy,
    Paste,
    SelectAll,
    Back,
    Forward,
    Reload,
};

struct MenuEntryRow {
    MenuEntry entry;
    const char* label;
    int group;  // a separator stands between groups
    bool (*shown)(const MenuContext&);
};

// Nothing under the pointer but the page itself.
inline bool onPageOnly(const MenuContext& c) { return !c.link && !c.image && !c.editable && !c.selection; }

// entry                        label                  group  shown when
inline constexpr MenuEntryRow kMenuEntries[] = {
    {MenuEntry::OpenLinkInBrowser, "在浏览器中打开链接", 0, [](const MenuContext& c) { return c.link; }},
    {MenuEntry::CopyLinkAddress,   "复制链接地址",       0, [](const MenuContext& c) { return c.link; }},
    {MenuEntry::SaveLinkAs,        "链接另存为…",        0, [](const MenuContext& c) { return c.link; }},
    {MenuEntry::CopyImage,         "复制图片",           1, [](const MenuContext& c) { return c.image; }},
    {MenuEntry::SaveImageAs,       "图片另存为…",        1, [](const MenuContext& c) { return c.image; }},
    {MenuEntry::Cut,               "剪切",               2, [](const MenuContext& c) { return c.editable && c.canCut; }},
    {MenuEntry::Copy,              "复制",               2, [](const MenuContext& c) { return (c.editable || c.selection) && c.canCopy; }},
    {MenuEntry::Paste,             "粘贴",               2, [](const MenuContext& c) { return c.editable && c.canPaste; }},
    {MenuEntry::SelectAll,         "全选",               2, [](const MenuContext& c) { return c.editable; }},
    {MenuEntry::Back,              "后退",               3, [](const MenuContext& c) { return onPageOnly(c) && c.canGoBack; }},
    {MenuEntry::Forward,           "前进",               3, [](const MenuContext& c) { return onPageOnly(c) && c.canGoForward; }},
    {MenuEntry::Reload,            "重新载入",           3, onPageOnly},
};

// The rows of the entries for `context`, in menu order.
inline std::vector<const MenuEntryRow*> menuEntries(const MenuContext& context) {
    std::vector<const MenuEntryRow*> rows;
    for (const MenuEntryRow& row : kMenuEntries) {
        if (row.shown(context)) rows.push_back(&row);
    }
    return rows;
}

}  // namespace kit::gtk
