#pragma once
// Help and web addresses, opened by the desktop without waiting. The calling screen is
// released while a failure message shows and loaded again after it. Main thread only.

#include <string>
#include <string_view>

namespace app {

class Screen;

// "help/<language>_Help.html" below the start folder, for the language of the settings.
[[nodiscard]] std::string helpPagePath();

// Opens the help page of the current language; a message when there is none or the
// opener cannot start.
void openHelp(Screen& caller);
// Opens a document or web address.
void openUrl(Screen& caller, std::string_view address);

}  // namespace app
