// The language server's fuzz driver: the bytes as everything an editor sends `bookc lsp`
// on its standard input, the framing included. The server must end (at the end of the
// input or at `exit`) without an exception, and whatever it writes must be framed
// messages: a Content-Length header, a blank line, and a body of that length.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "tools/bookc/lsp/server.h"

namespace qm::fuzz {

inline std::string runLanguageServer(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    int status = bookc::lsp::runServer(in, out);
    std::string faults;
    if (status != 0 && status != 1) {
        faults += "lsp: exit status " + std::to_string(status) + "\n";
    }
    const std::string written = out.str();
    size_t at = 0;
    while (at < written.size()) {
        const std::string header = "Content-Length: ";
        size_t end = written.find("\r\n\r\n", at);
        if (written.compare(at, header.size(), header) != 0 || end == std::string::npos) {
            faults += "lsp: output that is not a framed message\n";
            break;
        }
        size_t length = std::stoul(written.substr(at + header.size(), end - at - header.size()));
        at = end + 4 + length;
        if (at > written.size()) {
            faults += "lsp: a message shorter than its Content-Length\n";
        }
    }
    return faults;
}

} // namespace qm::fuzz
