// The language server's transport: Content-Length framing over byte streams.

#include "tools/bookc/lsp/transport.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

namespace bookc::lsp {

namespace {

const std::string kLengthName = "content-length:";

// Where "Content-Length:" starts in the line, case aside, or npos.
size_t findLengthHeader(const std::string& line) {
    auto it = std::search(
        line.begin(), line.end(), kLengthName.begin(), kLengthName.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it == line.end() ? std::string::npos : static_cast<size_t>(it - line.begin());
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

bool Transport::readLine(std::string& line, bool& tooLong) {
    tooLong = false;
    line.clear();
    if (havePending_) {
        havePending_ = false;
        line = std::move(pending_);
        pending_.clear();
        return true;
    }
    bool any = false;
    std::streambuf* buffer = in_.rdbuf();
    while (true) {
        int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            return any;
        }
        any = true;
        if (c == '\n') {
            break;
        }
        if (line.size() < kMaxHeaderLine) {
            line += static_cast<char>(c);
        } else {
            tooLong = true;
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

Transport::Read Transport::read(std::string& body) {
    while (true) {
        Read r = readOne(body);
        if (r != Read::Error) {
            quiet_ = false;
            return r;
        }
        // What follows an error up to the next header belongs to the same bad message.
        bool wasQuiet = quiet_;
        quiet_ = true;
        if (!wasQuiet || !body.empty()) {
            return r;
        }
    }
}

// One message, or an error with its reason in `body`; an empty reason for bytes that
// are not a header and were skipped (said only when nothing went wrong before them).
Transport::Read Transport::readOne(std::string& body) {
    body.clear();
    bool junk = false;      // bytes that are not a header
    bool anyHeader = false; // a header line of this message
    int lines = 0;
    long long length = -1;
    std::string lengthProblem;
    std::string line;
    bool tooLong = false;
    while (true) {
        if (!readLine(line, tooLong)) {
            if (junk && !quiet_) {
                body = "the input ended inside a message header";
                return Read::Error;
            }
            return Read::End;
        }
        size_t at = findLengthHeader(line);
        if (at != std::string::npos && at > 0) {
            // A header after other bytes: the next message starts here.
            pending_ = line.substr(at);
            havePending_ = true;
            body = quiet_ && !anyHeader ? ""
                                        : "bytes that are not a message were skipped before "
                                          "a Content-Length header";
            return Read::Error;
        }
        if (line.empty() && !tooLong) {
            if (!anyHeader && !junk) {
                continue; // blank lines between messages
            }
            break;
        }
        if (++lines > kMaxHeaderLines) {
            junk = true;
        }
        size_t colon = line.find(':');
        if (tooLong || colon == std::string::npos || colon == 0) {
            junk = true;
            continue;
        }
        anyHeader = true;
        if (at == 0) {
            std::string value = trimmed(line.substr(kLengthName.size()));
            if (value.empty() || value.size() > 12 ||
                value.find_first_not_of("0123456789") != std::string::npos) {
                lengthProblem = "the Content-Length header \"" + value + "\" is not a number";
                length = -1;
            } else if (std::stoll(value) > static_cast<long long>(kMaxContentLength)) {
                lengthProblem = "the Content-Length " + value + " is larger than " +
                                std::to_string(kMaxContentLength) + " bytes";
                length = -1;
            } else {
                length = std::stoll(value);
                lengthProblem.clear();
            }
        }
    }
    if (!lengthProblem.empty()) {
        body = lengthProblem;
        return Read::Error;
    }
    if (junk || length < 0) {
        body = quiet_ ? ""
               : junk ? "a message header that cannot be read"
                      : "a message without a Content-Length header";
        return Read::Error;
    }
    body.resize(static_cast<size_t>(length));
    in_.read(body.data(), static_cast<std::streamsize>(length));
    if (in_.gcount() != static_cast<std::streamsize>(length)) {
        body.clear();
        return Read::End;
    }
    return Read::Message;
}

void Transport::write(const std::string& body) {
    out_ << "Content-Length: " << body.size() << "\r\n\r\n" << body;
    out_.flush();
}

} // namespace bookc::lsp
