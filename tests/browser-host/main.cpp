// The program initialises OLE once at start, before any browser control is
// made; so do the tests. Page requests go straight to the loopback server.
//
//   browser_host_tests --record FOLDER ADDRESS
// writes ADDRESS (UTF-8) to a new NAME.txt in FOLDER and ends: the handler
// the tests register for a scheme of their own.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string_view>

#include <gtest/gtest.h>

#include "base/wide_win32.h"
#include "environment.h"

namespace {

constexpr const char* kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// The name is reserved first and the text renamed into place whole, so a
// reader sees every .txt complete.
int record(const wchar_t* folder, const wchar_t* address) {
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(folder, L"rec", 0, name) == 0) return 1;
    std::filesystem::path part(name), done(name);
    part.replace_extension(".part");
    done.replace_extension(".txt");
    {
        std::ofstream out(part, std::ios::binary);
        out << base::narrow(address);
        if (!out.flush()) return 1;
    }
    return MoveFileW(part.c_str(), done.c_str()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        const bool recording = count == 4 && std::wstring_view(wide[1]) == L"--record";
        const int status = recording ? record(wide[2], wide[3]) : 0;
        LocalFree(wide);
        if (recording) return status;
    }
    ::testing::InitGoogleTest(&argc, argv);
    for (const char* variable : kProxyVariables) lanque::test::setVariable(variable, std::nullopt);
    if (FAILED(OleInitialize(nullptr))) {
        std::fprintf(stderr, "OleInitialize failed\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
