/*
 * Hands out one process-wide record of service pointers, all null at first.
 */
#include "app/services.h"

namespace app {

Services& services() {
    static Services s;
    return s;
}

}  // namespace app
