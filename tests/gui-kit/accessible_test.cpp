// What assistive technology is told about the controls, read through ATK.
#include <gtest/gtest.h>

#include "gui_fixture.h"

namespace guitest {
namespace {

class Accessible : public GuiTest {};

TEST_F(Accessible, EveryControlThatActsHasANameAndLinksSayWhatTheyDo) {
    ASSERT_TRUE(driver().openShown("access"));
    struct Row {
        const char* control;
        const char* expected;  // role|name|description
    } const rows[] = {
        {"确定", "push button|确定|"},
        {"round", "push button|隐藏到托盘|图片按钮"},
        {"chat", "link|在线客服|打开链接"},
        {"still", "image||"},
        {"link", "link|旧文字|打开链接"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        // The whole reply is compared, so an empty part counts too: the plain picture must answer
        // image||, with neither a name nor a description, because it does nothing when clicked.
        EXPECT_EQ(driver().request(std::string("a11y access ") + row.control, "a11y access"),
                  std::string("a11y access ") + row.control + " " + row.expected);
    }
}

TEST_F(Accessible, ANewTextRenamesALinkButNotAFixedName) {
    ASSERT_TRUE(driver().openShown("access"));
    // The text is changed on one link only. Its name follows while the role and description stay,
    // and the chat picture, asked afterwards, must still answer with the name it was given.
    driver().request("text access link 联系客服", "ok text");
    EXPECT_EQ(driver().request("a11y access link", "a11y access"), "a11y access link link|联系客服|打开链接");
    EXPECT_EQ(driver().request("a11y access chat", "a11y access"), "a11y access chat link|在线客服|打开链接");
}

}  // namespace
}  // namespace guitest
