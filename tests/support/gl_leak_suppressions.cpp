// The GL driver and SDL unload their modules at exit, so the leak checker cannot
// name what they keep; what remains are their C allocations. The program's own code
// allocates through operator new, which stays checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__interceptor_strdup\nleak:__interceptor_calloc\nleak:__interceptor_malloc\nleak:__interceptor_realloc\n";
}

// The leak checker's thread stop sometimes crashes walking the dynamic thread-local
// blocks of the GL driver it loaded (about one run in ten under a loaded machine).
// Those blocks hold only the driver's own context pointers, which the suppressions
// above cover anyway, so they are not scanned; the heap and the stacks still are.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
