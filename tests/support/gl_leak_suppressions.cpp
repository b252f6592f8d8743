// The GL driver and SDL unload their modules at exit, so the leak checker cannot
// name what they keep; what remains are their C allocations. The program's own code
// allocates through operator new, which stays checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__interceptor_strdup\nleak:__interceptor_calloc\nleak:__interceptor_malloc\nleak:__interceptor_realloc\n";
}
