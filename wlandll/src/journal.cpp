#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace wlansim {

std::string QuoteText(const char* text) {
    if (text == nullptr) {
        return "NULL";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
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

std::string JournalLine::Finish() && {
    line_ += ')';
    return std::move(line_);
}

bool Journal::Open(const std::string& path) {
    Close();
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC;
    fd_ = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd_ >= 0) {
        ::fchmod(fd_, 0600);  // whatever the umask: the journal carries keys
    } else if (errno == EEXIST) {
        fd_ = ::open(path.c_str(), kFlags);
    }
    return fd_ >= 0;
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
        done += static_cast<size_t>(n);
    }
}

}  // namespace wlansim
