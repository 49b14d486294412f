#include "console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "base/wide_win32.h"

namespace console {

void prepareStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

std::FILE* openForReading(const std::string& utf8Path) { return _wfopen(base::widen(utf8Path).c_str(), L"rb"); }

bool isFolder(const std::string& utf8Path) {
    const DWORD attributes = GetFileAttributesW(base::widen(utf8Path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace console
