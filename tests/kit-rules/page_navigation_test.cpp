// Where a page's navigation goes: the engine, nowhere, or the desktop's
// handler for its scheme.
#include <gtest/gtest.h>

#include "base/address.h"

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
    };
    for (const Case& c : cases) EXPECT_EQ(pageNavigation(c.address), c.goes) << c.address;
}

}  // namespace
}  // namespace base
