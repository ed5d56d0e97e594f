// The Windows program: one reader over the compiled-in book, on the Win32 platform.
//
// Test entry: `quillmoor.exe --layout-dump FILE` writes, after every paint of the window,
// the layout dump of the page on show to FILE (replaced whole each time), followed by a
// line "client-origin X Y" with the client area's top-left corner in screen pixels.
// Without it the program is the reader and nothing else.

// The core's headers come first: <windows.h> defines macros (IDC_HELP among them) that
// would otherwise rewrite the core's own names.
#include "shell/reader.h"
#include "tools/bookc/book_symbol.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/win32_platform.h"

QM_DECLARE_BOOK(QM_BOOK_SYMBOL)

namespace {

constexpr const char* kDumpOption = "--layout-dump ";

struct DumpTarget {
    qm::Reader* reader;
    qm::Win32Platform* platform;
    char path[MAX_PATH];
    char temporary[MAX_PATH + 4];
};

void writeLayoutDump(void* context) {
    auto* target = static_cast<DumpTarget*>(context);
    static char text[64 * 1024];
    int32_t length = qm::formatLayoutDump(*target->reader, text, sizeof text - 64);
    if (length >= static_cast<int32_t>(sizeof text) - 64) {
        length = static_cast<int32_t>(std::strlen(text));
    }
    POINT origin = target->platform->clientOrigin();
    length += std::snprintf(text + length, 64, "client-origin %ld %ld\n", origin.x, origin.y);
    // Written aside and moved into place, so that a reader of the file never sees half.
    HANDLE file = CreateFileA(target->temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr) != 0;
    CloseHandle(file);
    if (ok) {
        MoveFileExA(target->temporary, target->path, MOVEFILE_REPLACE_EXISTING);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    static qm::Win32Platform platform(instance, showCommand);
    static qm::Reader reader(qm::QM_BOOK_SYMBOL, platform);
    platform.setEventSink(&reader);
    static DumpTarget dump{&reader, &platform, {}, {}};
    if (commandLine != nullptr &&
        std::strncmp(commandLine, kDumpOption, std::strlen(kDumpOption)) == 0) {
        std::snprintf(dump.path, sizeof dump.path, "%s", commandLine + std::strlen(kDumpOption));
        std::snprintf(dump.temporary, sizeof dump.temporary, "%s.new", dump.path);
        reader.layoutDump.enabled = 1;
        platform.setPaintListener(writeLayoutDump, &dump);
    }
    int32_t exitCode = 0;
    if (!qm::startUp(reader, &exitCode)) {
        return exitCode;
    }
    platform.runMessageLoop();
    return qm::shutDown(reader);
}
