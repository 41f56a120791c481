#pragma once

// "Discard Changes?": asked before leaving an invoice being edited while its cart holds lines.
// "Cancel" (or a tap outside) keeps everything; "Discard" runs `discard` once the dialog has closed.

#include "widgets/confirm_dialog.h"

#include <functional>

namespace kelvora {

struct DiscardChangesDialog {
    // Opens the question (a dialog that deletes itself when closed).
    static ConfirmDialog* launch(std::function<void()> discard, QWidget* parent);
};

} // namespace kelvora
