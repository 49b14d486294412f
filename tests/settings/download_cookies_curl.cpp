// Linux: downloads send the cookies the web views keep in their file.
#include <filesystem>
#include <fstream>

#include <glib.h>

#include "download_fixture.h"

namespace {

using lanque::test::Reply;
using namespace download_test;

// The file mixes rows that must be sent with rows that must not. The session row has the
// #HttpOnly_ prefix and a CRLF ending, and the seven row lacks the eighth field, yet both count.
// The other row is for a path that does not cover /page, and a plain # makes a row a comment.
TEST_F(Download, SendsCookiesFromTheWebViewsCookieFile) {
    const std::filesystem::path file = settings::cookieFilePath();
    ASSERT_EQ(file, std::filesystem::path(g_get_user_data_dir()) / "lanque-portal" / "cookies.txt");
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the download reads it.
    std::ofstream(file) << "# Netscape HTTP Cookie File\n"
                           "127.0.0.1\tFALSE\t/\tFALSE\t0\tplain\tone\tNone\n"
                           "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\ttwo\tLax\r\n"
                           "127.0.0.1\tFALSE\t/\tFALSE\t0\tseven\tfields\n"
                           "127.0.0.1\tFALSE\t/elsewhere\tFALSE\t0\tother\tpath\tNone\n"
                           "#127.0.0.1\tFALSE\t/\tFALSE\t0\tcommented\tout\tNone\n"
                           "too\tfew\tfields\n";
    server.serve("/page", Reply{.body = "x"});
    get("/page");
    const std::string cookies = server.requests().at(0).header("Cookie");
    for (const char* expected : {"plain=one", "session=two", "seven=fields"}) {
        EXPECT_NE(cookies.find(expected), std::string::npos) << expected << " in " << cookies;
    }
    for (const char* unexpected : {"other=", "commented="}) {
        EXPECT_EQ(cookies.find(unexpected), std::string::npos) << unexpected << " in " << cookies;
    }
}

// Relies on the fixture's TearDown, which removes the file an earlier test wrote.
TEST_F(Download, NoCookieHeaderWithoutACookieFile) {
    server.serve("/page", Reply{.body = "x"});
    get("/page");
    EXPECT_EQ(server.requests().at(0).headerCount("Cookie"), 0u);
}

}  // namespace
