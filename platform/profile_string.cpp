#include "platform/profile_string.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

struct Line {
    std::string text;  // without its line end
    std::string eol;   // "\r\n", "\n", "\r" or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({std::string(content.substr(start)), ""});
            break;
        }
        size_t eolLength =
            (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? 2 : 1;
        lines.push_back({std::string(content.substr(start, end - start)),
                         std::string(content.substr(end, eolLength))});
        start = end + eolLength;
    }
    return lines;
}

// What a line means to a lookup.
struct Parsed {
    enum Kind { kOther, kSection, kEntry } kind = kOther;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // entry value, trimmed
};

Parsed ParseLine(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.empty() || s.front() == ';')
        return {};
    if (s.front() == '[') {
        size_t close = s.rfind(']');
        if (close != std::string_view::npos && close > 0)
            return {Parsed::kSection, Trim(s.substr(1, close - 1)), {}};
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos)
        return {};
    return {Parsed::kEntry, Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string content;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        content.append(chunk, size_t(n));
    }
    ::close(fd);
    return content;
}

// The index range [begin, end) of the lines inside the first section called `section`,
// header excluded, or nothing when the file has no such section.
struct SectionRange {
    size_t header, begin, end;
};

template <typename GetText>
std::optional<SectionRange> FindSection(size_t lineCount, GetText text, std::string_view section) {
    // Parsed results point into the line text: it must outlive them.
    static_assert(std::is_same_v<std::invoke_result_t<GetText, size_t>, std::string_view>);
    for (size_t i = 0; i < lineCount; ++i) {
        Parsed p = ParseLine(text(i));
        if (p.kind != Parsed::kSection || !EqualNoCase(p.name, section))
            continue;
        size_t end = i + 1;
        while (end < lineCount && ParseLine(text(end)).kind != Parsed::kSection)
            ++end;
        return SectionRange{i, i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::string_view> LookUp(std::string_view content, std::string_view section,
                                       std::string_view key) {
    // Every text shown is a lookup: one pass, no copies, stop at the end of the section.
    bool inSection = false;
    for (size_t start = 0; start < content.size();) {
        size_t end = std::min(content.find_first_of("\r\n", start), content.size());
        Parsed p = ParseLine(content.substr(start, end - start));
        start = end + 1;  // an empty line between '\r' and '\n' is harmless here
        if (p.kind == Parsed::kSection) {
            if (inSection)
                return std::nullopt;  // the first section of that name wins
            inSection = EqualNoCase(p.name, section);
        } else if (inSection && p.kind == Parsed::kEntry && EqualNoCase(p.name, key)) {
            return p.value;
        }
    }
    return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool IsWritableSection(std::string_view s) {
    return !Trim(s).empty() && !HasLineBreak(s) && s.find(']') == std::string_view::npos;
}

bool IsWritableKey(std::string_view k) {
    std::string_view t = Trim(k);
    return !t.empty() && !HasLineBreak(k) && k.find('=') == std::string_view::npos &&
           t.front() != ';' && t.front() != '[';
}

// Writes `content` to a new file beside `path` and renames it over `path`.
bool ReplaceFile(const std::string& path, const std::string& content) {
    struct stat old {};
    bool existed = ::stat(path.c_str(), &old) == 0;
    mode_t mode = existed ? (old.st_mode & 07777) : 0666;  // a new file gets the umask

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".~" + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = !existed || ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

}  // namespace

namespace platform {

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

}  // namespace platform

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* path) {
    if (buffer == nullptr || size == 0)
        return 0;

    std::string_view result = defaultValue ? defaultValue : "";
    while (!result.empty() && IsBlank(result.back()))
        result.remove_suffix(1);

    std::optional<std::string> content;
    std::string_view sectionName = Trim(section ? section : "");
    std::string_view keyName = Trim(key ? key : "");
    if (!sectionName.empty() && !keyName.empty() && path != nullptr)
        content = ReadWholeFile(platform::NativePath(path));
    if (content) {
        if (auto found = LookUp(*content, sectionName, keyName)) {
            result = Unquote(*found);
            result = result.substr(0, result.find('\0'));
        }
    }

    size_t count = std::min<size_t>(result.size(), size - 1);
    std::memcpy(buffer, result.data(), count);
    buffer[count] = '\0';
    return DWORD(count);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* path) {
    if (section == nullptr || key == nullptr || value == nullptr || path == nullptr)
        return FALSE;
    if (!IsWritableSection(section) || !IsWritableKey(key) || HasLineBreak(value))
        return FALSE;

    const std::string file = platform::NativePath(path);
    std::vector<Line> lines;
    if (auto content = ReadWholeFile(file)) {
        lines = SplitLines(*content);
    } else if (errno != ENOENT) {
        return FALSE;  // there but unreadable: rewriting it would lose its content
    }

    std::string eol = "\r\n";
    auto firstEnded =
        std::find_if(lines.begin(), lines.end(), [](const Line& l) { return !l.eol.empty(); });
    if (firstEnded != lines.end())
        eol = firstEnded->eol;

    const std::string entry = std::string(key) + "=" + value;
    auto range = FindSection(
        lines.size(), [&](size_t i) -> std::string_view { return lines[i].text; }, Trim(section));
    if (!range) {
        if (!lines.empty() && lines.back().eol.empty())
            lines.back().eol = eol;
        lines.push_back({"[" + std::string(section) + "]", eol});
        lines.push_back({entry, eol});
    } else {
        size_t insertAt = range->header + 1;
        bool replaced = false;
        for (size_t i = range->begin; i < range->end && !replaced; ++i) {
            Parsed p = ParseLine(lines[i].text);
            if (p.kind != Parsed::kEntry)
                continue;
            if (EqualNoCase(p.name, Trim(key))) {
                std::string& text = lines[i].text;
                std::string_view prefix(text.data(), text.find('='));
                while (!prefix.empty() && IsBlank(prefix.back()))
                    prefix.remove_suffix(1);
                text = std::string(prefix) + "=" + value;
                replaced = true;
            }
            insertAt = i + 1;
        }
        if (!replaced) {
            Line& before = lines[insertAt - 1];
            if (before.eol.empty())
                before.eol = eol;
            lines.insert(lines.begin() + long(insertAt), Line{entry, eol});
        }
    }

    std::string content;
    for (const Line& l : lines)
        content += l.text + l.eol;
    return ReplaceFile(file, content) ? TRUE : FALSE;
}
