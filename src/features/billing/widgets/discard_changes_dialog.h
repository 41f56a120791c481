#pragma once

// "Discard Changes?": asked before leaving an invoice being edited while its cart holds lines.
// "Cancel" (or a tap outside) keeps everything; "Discard" runs `discard` once the dialog has closed.

#include <QDialog>

#include <functional>

namespace kelvora {

class DiscardChangesDialog : public QDialog {
    Q_OBJECT
public:
    DiscardChangesDialog(std::function<void()> discard, QWidget* parent = nullptr);

    // Opens a dialog that deletes itself when closed.
    static DiscardChangesDialog* launch(std::function<void()> discard, QWidget* parent);
};

} // namespace kelvora
