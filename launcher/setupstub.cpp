// Starts the installer of the product from the root of the installation medium and exits
// at once. Arguments are ignored; nothing is reported, whatever happens.
#include <fcntl.h>
#include <spawn.h>

extern char** environ;

int main() {
    // Relative to the working directory, not to this program's own folder.
    static char installer[] = "./utility/setup.exe";
    char* argv[] = {installer, nullptr};

    // A session of its own, so the installer lives on, unattached, after we return.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);

    pid_t pid;
    posix_spawn(&pid, installer, &files, &attributes, argv, environ);

    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return 0;
}
