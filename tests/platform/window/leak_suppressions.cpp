// SDL's video start asks D-Bus for the session, and libdbus keeps a buffer for the
// process's life that the leak checker reports at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
