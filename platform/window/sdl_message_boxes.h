#pragma once
// Message boxes through SDL; with no display they fall back to the safest answer and log
// the text, so a headless start that fails still says why.

#include "platform/window/message_box.h"

namespace window {

class SdlMessageBoxes final : public MessageBoxes {
protected:
    [[nodiscard]] BoxAnswer showUtf8(const std::string& caption, const std::string& text, BoxButtons buttons,
                                     BoxIcon icon) override;
};

}  // namespace window
