/*
 * Builds journal lines and appends them to a file that only its owner may use. A JournalLine
 * gathers the function name and its arguments, passing text through QuoteText, and Finish hands
 * the text over for Journal::Write. Open accepts a descriptor only after checking it, and fd_
 * stays -1 whenever no journal is open, which turns Write and Close into no-ops.
 */
#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wlansim {

std::string QuoteText(const char* text) {
    if (text == nullptr) {
        // Unquoted, so a null pointer differs from the text "NULL".
        return "NULL";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        // Without the unsigned cast a byte such as 0xE9 could be negative and index outside kHex;
        // here it gives E and 9, written \xE9.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

JournalLine& JournalLine::Arg(int value) {
    if (!first_) {
        line_ += ", ";
    }
    first_ = false;
    line_ += std::to_string(value);
    return *this;
}

JournalLine& JournalLine::Arg(const char* text) {
    if (!first_) {
        line_ += ", ";
    }
    first_ = false;
    line_ += QuoteText(text);
    return *this;
}

// Moves the text out, so the line is finished with after this call.
std::string JournalLine::Finish() && {
    line_ += ')';
    return std::move(line_);
}

bool Journal::Open(const std::string& path) {
    Close();
    // The journal carries keys and passphrases: never into a file someone else owns or can
    // read, and never through a link someone may have planted in a shared directory.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);  // whatever the umask
    } else if (errno == EEXIST) {
        // A symbolic link also ends up here, since O_EXCL reports it as existing; O_NOFOLLOW then
        // fails with ELOOP.
        fd = ::open(path.c_str(), kFlags);
    }
    if (fd < 0) {
        const int error = errno;
        std::fprintf(stderr, "wlansim: journal %s cannot be opened: %s\n", path.c_str(),
                     error == ELOOP ? "it is a symbolic link" : std::strerror(error));
        return false;
    }
    // Checking the open descriptor rather than the path ensures that the file examined is the one
    // written.
    struct stat st {};
    const char* refusal = nullptr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refusal = "it is not a regular file";
    } else if (st.st_uid != ::geteuid()) {
        refusal = "it belongs to another user";
    } else if ((st.st_mode & 077) != 0) {
        // Mode 0640 leaves 040 here and is refused; 0600 leaves 0.
        refusal = "others can read or write it (make it mode 600)";
    }
    if (refusal != nullptr) {
        ::close(fd);
        std::fprintf(stderr, "wlansim: journal %s refused: %s\n", path.c_str(), refusal);
        return false;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);  // writes block as usual from here on
    fd_ = fd;
    return true;
}

void Journal::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void Journal::Write(const std::string& line) {
    if (fd_ < 0) {
        return;
    }
    const std::string data = line + '\n';
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        // After a short write of 20 out of 50 bytes, the next pass starts at byte 20.
        done += static_cast<size_t>(n);
    }
}

}  // namespace wlansim
