// The call journal: one line per API call with its input arguments, appended and flushed at
// once, so a test can read exactly what the program sent.
#ifndef WLANDLL_SRC_JOURNAL_H
#define WLANDLL_SRC_JOURNAL_H

#include <string>
#include <string_view>

namespace wlansim {

// Text as a journal argument: in double quotes, with backslash, quote and every byte outside
// printable ASCII written as an escape, so an SSID from the air cannot forge a line.
std::string QuoteText(const char* text);

class JournalLine {
public:
    explicit JournalLine(std::string_view function) : line_(function) { line_ += '('; }
    JournalLine& Arg(int value);
    JournalLine& Arg(const char* text);
    std::string Finish() &&;

private:
    std::string line_;
    bool first_ = true;
};

class Journal {
public:
    Journal() = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal() { Close(); }

    // A new file is created with mode 0600; an existing one is appended to when it is a
    // regular file of this user that no one else can read or write. A refusal says why on
    // standard error.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    void Write(const std::string& line);

private:
    int fd_ = -1;
};

}  // namespace wlansim

#endif  // WLANDLL_SRC_JOURNAL_H
