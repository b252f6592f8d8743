/*
 * One generator, built with seed 1 on first use, serves both free functions below.
 */
#include "engine/sys/rand15.h"

namespace sys {
namespace {
Rand15& processGenerator() {
    static Rand15 generator;
    return generator;
}
}  // namespace

int rand15() { return processGenerator().next(); }
void srand15(std::uint32_t seed) { processGenerator().seed(seed); }

}  // namespace sys
