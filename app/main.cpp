// Program entry. The window, the devices and the screens are not built yet: until
// they are, the program starts its clock, reports what exists and ends.

#include <cstdio>

#include "engine/sys/clock.h"

int main() {
    sys::initClock();
    std::printf("Quarvelind: the engine base is built (clock, threads, file layer, listings);\n"
                "the window, devices and screens are not yet part of this build.\n");
    return 0;
}
