/*
 * Runs the launcher named by SETUPSTUB through the shell, with a shell script standing in for
 * utility/setup.exe. Each test creates its ScratchDir first, because the relative paths used here
 * and by the script resolve inside it. What the installer did is read from the files it leaves.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

int RunLauncher(const std::string& arguments) {
    int status = std::system((std::string(SETUPSTUB) + " " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The installer runs detached, so its mark may appear a moment after the launcher ended.
bool AppearsSoon(const std::string& file) {
    // Waits at most 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(file);
}

void MakeFakeInstaller(const std::string& body) {
    fs::create_directory("utility");
    test::WriteFile("utility/setup.exe", "#!/bin/sh\n" + body + "\n");
    fs::permissions("utility/setup.exe", fs::perms::owner_all);
}

TEST(SetupLauncher, StartsTheInstallerOfTheWorkingDirectoryIgnoringArguments) {
    test::ScratchDir dir;
    MakeFakeInstaller("echo \"$# $PWD\" > ran.txt");
    EXPECT_EQ(RunLauncher("--ignored 'and another'"), 0);
    ASSERT_TRUE(AppearsSoon("ran.txt"));
    // The shell creates ran.txt before echo fills it, so an existing file may still be empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(test::ReadFile("ran.txt"), "0 " + dir.path().string() + "\n");
}

TEST(SetupLauncher, DoesNotWaitForTheInstaller) {
    test::ScratchDir dir;
    MakeFakeInstaller("touch started; sleep 1; touch finished");
    EXPECT_EQ(RunLauncher(""), 0);
    // Must come right after the launcher returns, within the script's one-second sleep.
    EXPECT_FALSE(fs::exists("finished"));
    EXPECT_TRUE(AppearsSoon("started"));
}

TEST(SetupLauncher, ExitsQuietlyWithoutAnInstaller) {
    test::ScratchDir dir;
    EXPECT_EQ(RunLauncher("x"), 0);
    fs::create_directory("utility");
    test::WriteFile("utility/setup.exe", "not a program");
    EXPECT_EQ(RunLauncher(""), 0);
}

}  // namespace
