// quillmoor-preview: the author's live preview. It shows a book source in the reader's own
// window, compiled in memory, and builds the page on show again whenever the source is
// saved; the compiler's and the check's findings go to the terminal. It keeps its saved
// state in memory, so it touches nothing of a reader's own.
//
//   quillmoor-preview BOOK [P]   BOOK from paragraph P (default 2), without the opening

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/sdl/sdl_platform.h"
#include "tools/preview/live_preview.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: quillmoor-preview BOOK [P]\n"
                             "  shows BOOK in the reader's window from paragraph P (default 2)\n"
                             "  and builds the page again each time BOOK is saved\n");
        return 2;
    }
    long p = 2;
    if (argc == 3) {
        char* end = nullptr;
        p = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || p < 1 || p > 32767) {
            std::fprintf(stderr, "quillmoor-preview: \"%s\" is not a paragraph number\n", argv[2]);
            return 2;
        }
    }
    qm::SdlOptions options;
    options.className = "QuillmoorPreview";
    options.memoryStateFile = true;
    options.singleInstance = false;
    static qm::SdlPlatform platform(options);
    if (!platform.ready()) {
        std::fprintf(stderr, "quillmoor-preview: %s\n", platform.error());
        return 1;
    }
    static bookc::LivePreview preview(argv[1], platform, std::cerr);
    if (!preview.start(static_cast<int16_t>(p))) {
        return 1;
    }
    return preview.run();
}
