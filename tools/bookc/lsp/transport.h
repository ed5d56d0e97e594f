// The language server's transport: messages framed by a Content-Length header, read from
// and written to byte streams (standard input and output). Every size is bounded: a
// header line, the headers of a message and the body; a stream that breaks the framing
// gives an error and the reader finds the next header, so one bad message loses only
// itself.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace bookc::lsp {

constexpr size_t kMaxHeaderLine = 1024;                 // bytes of one header line
constexpr int kMaxHeaderLines = 32;                     // header lines of one message
constexpr size_t kMaxContentLength = 48u * 1024 * 1024; // bytes of one message's body

class Transport {
  public:
    Transport(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    enum class Read { Message, Error, End };
    // The next message's body in `body`; or Error with the reason in `body` (the bytes in
    // question are skipped); or End when the input ends.
    Read read(std::string& body);
    // After a body that was not a message, what comes before the next header is the rest
    // of it: it is skipped without a second error.
    void skipRestQuietly() { quiet_ = true; }

    // Writes one message with its header and flushes it.
    void write(const std::string& body);

  private:
    Read readOne(std::string& body);
    // One line without its line end; false at the end of the input. `tooLong` when the
    // line passed kMaxHeaderLine (the rest of it is skipped).
    bool readLine(std::string& line, bool& tooLong);

    std::istream& in_;
    std::ostream& out_;
    std::string pending_; // the start of a header found inside a line of other bytes
    bool havePending_ = false;
    bool quiet_ = false;
};

} // namespace bookc::lsp
