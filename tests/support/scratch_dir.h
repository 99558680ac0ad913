/*
 * Moves the whole process into a new temporary directory for the lifetime of one object, then back
 * again, with small file helpers that take names relative to it.
 */
#pragma once

// A fresh, empty working directory for one test; the program's files are relative to it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        // The process must step out before the directory goes. Owner rights are restored first
        // because a test may have removed them, which would stop remove_all.
        std::filesystem::current_path(old_);
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_, old_;
};

// A file that cannot be opened gives an empty string, the same as an empty file; Exists tells them
// apart.
inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void WriteFile(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
}

inline bool Exists(const std::string& name) {
    return std::filesystem::exists(name);
}

inline unsigned Mode(const std::string& name) {
    struct stat st {};
    ::stat(name.c_str(), &st);
    // Includes setuid, setgid and sticky; a failed stat leaves 0.
    return st.st_mode & 07777;
}

}  // namespace test
