/*
 * Keeps four file-local globals and hands each out by mutable reference, so one caller's write is
 * what the next caller reads; a reset assigns fresh values, leaving references already held valid.
 */
#include "app/process_flags.h"

namespace app {

namespace {
LoopFlags gLoopFlags;
window::Permissions gPermissions;
std::uint32_t gWindowedStyle = window::kWindowedStyle;
WindowGeometry gGeometry;
}  // namespace

LoopFlags& loopFlags() { return gLoopFlags; }
window::Permissions& windowPermissions() { return gPermissions; }
std::uint32_t& windowedStyle() { return gWindowedStyle; }
WindowGeometry& windowGeometry() { return gGeometry; }

void resetProcessFlags() {
    gLoopFlags = LoopFlags{};
    gPermissions = window::Permissions{};
    gWindowedStyle = window::kWindowedStyle;
    gGeometry = WindowGeometry{};
}

}  // namespace app
