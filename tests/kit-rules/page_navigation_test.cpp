// Where a page's navigation goes: the engine, nowhere, or the desktop's
// handler for its scheme.
#include <gtest/gtest.h>

#include "base/address.h"
#include "base/text.h"
#include "kit/rules.h"

namespace base {
namespace {

TEST(PageNavigations, BySchemeAlone) {
    using enum PageNavigation;
    struct Case {
        const char* address;
        PageNavigation goes;
    } const cases[] = {
        {"http://127.0.0.1:8080/pages/home", Load},
        {"HTTPS://example.test/", Load},
        {"about:blank", Load},
        {"blob:http://example.test/5b1f", Load},
        {"javascript:void(0)", Load},
        {"res://ieframe.dll/dnserror.htm", Load},
        {"pages/relative", Load},
        {"", Load},
        {"mailto:support@example.test", HandOver},
        {"tencent://message/?uin=12345&Site=qq", HandOver},
        {"tel:10086", HandOver},  // not a host and port here
        {"weixin://dl/chat", HandOver},
        {"Alipays://platformapi/startapp", HandOver},
        {"file:///etc/passwd", Refuse},
        {"FILE:///C:/Windows/win.ini", Refuse},
        // Local files as the Windows control names them in its events.
        {"C:\\windows\\win.ini", Refuse},
        {"c:/windows/win.ini", Refuse},
        {"D:", Refuse},
        {"\\\\server\\share\\page.html", Refuse},
        {"data:text/html,<b>x</b>", Refuse},
        {"view-source:http://example.test/", Refuse},
        {"ms-msdt:/id PCWDiagnostic", Refuse},
        {"search-ms:query=x&crumb=location:\\\\host\\share", Refuse},
        {"shell:startup", Refuse},
        {"ms-officecmd:{}", Refuse},
        // What Windows and Office register beyond that: settings, store,
        // installers, documents, help files, the other browser, terminals.
        {"ms-settings:windowsupdate", Refuse},
        {"MS-Settings-Bluetooth:", Refuse},
        {"ms-windows-store://pdp/?productid=x", Refuse},
        {"ms-appinstaller:?source=https://example.test/x.appinstaller", Refuse},
        {"ms-word:ofe|u|https://example.test/a.docx", Refuse},
        {"ms-its:C:\\x.chm::/a.htm", Refuse},
        {"its:C:\\x.chm::/a.htm", Refuse},
        {"mk:@MSITStore:C:\\x.chm::/a.htm", Refuse},
        {"hcp://system/sysinfo", Refuse},
        {"microsoft-edge:https://example.test/", Refuse},
        {"telnet://example.test", Refuse},
        // Chat, mail and phone programs keep theirs, also when the name
        // comes close to a refused one.
        {"sms:10086", HandOver},
        {"callto:someone", HandOver},
        {"skype:someone?chat", HandOver},
        {"msteams:/l/chat/0/0?users=a@example.test", HandOver},
        {"mssearch:x", HandOver},
    };
    for (const Case& c : cases) EXPECT_EQ(pageNavigation(c.address), c.goes) << c.address;
}

}  // namespace
TEST(PageNavigations, OnlyAClickHandsOverWithoutAsking) {
    using enum PageNavigation;
    struct Case {
        PageNavigation verdict;
        bool clicked;
        HandOverStep step;
    } const cases[] = {
        {Load, false, HandOverStep::Load},         {Load, true, HandOverStep::Load},
        {Refuse, false, HandOverStep::Refuse},     {Refuse, true, HandOverStep::Refuse},
        {HandOver, true, HandOverStep::HandOverNow}, {HandOver, false, HandOverStep::Ask},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handOverStep(c.verdict, c.clicked), c.step)
            << static_cast<int>(c.verdict) << (c.clicked ? " clicked" : " not clicked");
    }
}

}  // namespace base

namespace kit {
namespace {

TEST(HandOverQuestions, NameTheSchemeInCp936) {
    struct Case {
        const char* address;
        const char* message;  // UTF-8 here
    } const cases[] = {
        {"tencent://message/?uin=12345&Site=qq", "此网页想打开 tencent 链接"},
        {"WeiXin://dl/chat", "此网页想打开 weixin 链接"},
        {"lanquetest:你好", "此网页想打开 lanquetest 链接"},
        // A page's made-up name is cut.
        {"abcdefghijklmnopqrstuvwxyz0123456789:x", "此网页想打开 abcdefghijklmnopqrstuvwx… 链接"},
    };
    for (const Case& c : cases) {
        const HandOverQuestion q = handOverQuestion(c.address);
        EXPECT_EQ(base::cp936ToUtf8(q.message), c.message) << c.address;
        EXPECT_EQ(q.open, base::utf8ToCp936("打开"));
        EXPECT_EQ(q.cancel, base::utf8ToCp936("取消"));
        // CP936, not UTF-8: "打" is B4 F2 there.
        EXPECT_EQ(q.open.substr(0, 2), "\xB4\xF2") << c.address;
    }
}

}  // namespace
}  // namespace kit
