#include "app/help_links.h"

#include <filesystem>

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/message_screen.h"
#include "app/process_flags.h"
#include "app/screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/base/log.h"
#include "platform/shell/shell.h"

namespace app {

namespace {

Status openWithDesktop(const std::string& target) {
    shell::DocumentOpener* opener = services().opener;
    return opener != nullptr ? opener->open(target) : E_FAIL;
}

void showFailure(Screen& caller, int entry) {
    caller.release();
    {
        MessageScreen message(languageTable().entry(entry));
        (void)message.run();
    }
    (void)caller.load();
}

// After a start the desktop puts the viewer in front; a windowed program waits for its
// window to be active again instead of drawing behind it.
void finish(Screen& caller, Status opened) {
    if (opened == S_OK && globalSettings().windowed) loopFlags().appActive = false;
    caller.poll();
    caller.poll();
}

}  // namespace

std::string helpPagePath() {
    // The language name comes from the settings: only a plain name picks a page inside "help".
    const std::string name = globalSettings().languageName + "_Help.html";
    std::filesystem::path page;
    if (screenEnvironment().startFolder.subfolder("help").resolve(name, page) != sys::NameError::None) return {};
    return page.string();
}

void openHelp(Screen& caller) {
    const std::string page = helpPagePath();
    const Status opened = page.empty() ? E_FAIL : openWithDesktop(page);
    if (opened != S_OK) {
        const std::string name = globalSettings().languageName + "_Help.html";
        qxlog::write(qxlog::Level::Warning, "help", "cannot open the help page %s",
                     screenEnvironment().startFolder.subfolder("help").pathForNotice(name).c_str());
        showFailure(caller, lang::kHelpFailed);
    }
    finish(caller, opened);
}

void openUrl(Screen& caller, std::string_view address) {
    // The opener takes the address as its one argument; one that starts with '-' would be
    // read as an option of the opener instead.
    const bool usable = !address.empty() && address.front() != '-';
    const Status opened = usable ? openWithDesktop(std::string(address)) : E_FAIL;
    if (opened != S_OK) showFailure(caller, lang::kOpenAddressFailed);
    finish(caller, opened);
}

}  // namespace app
