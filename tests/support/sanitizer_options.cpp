// Memory that fontconfig keeps for the life of the process is not a leak of ours; read only
// by the leak sanitizer, in sanitizer builds.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
