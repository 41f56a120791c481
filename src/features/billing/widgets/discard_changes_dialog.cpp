/*
 * Fills in the wording and the red confirm style, then leaves the opening and the running of the
 * callback to the shared confirm dialog.
 */
#include "features/billing/widgets/discard_changes_dialog.h"
#include "core/theme/css_colors.h"

#include <QLabel>
#include <QPushButton>

namespace kelvora {

ConfirmDialog* DiscardChangesDialog::launch(std::function<void()> discard, QWidget* parent)
{
    ConfirmText text;
    text.title = QStringLiteral("Discard Changes?");
    text.message = QStringLiteral("You have unsaved changes. Are you sure you want to go back?");
    text.confirmLabel = QStringLiteral("Discard");
    text.confirmStyle = QStringLiteral("QPushButton { color: " CSS_RED_600 "; font-weight: bold; }");
    text.objectName = QStringLiteral("discardChangesDialog");
    ConfirmDialog* dialog = ConfirmDialog::launch(text, std::move(discard), parent);
    // launch() may give back no dialog, so the object names are set only when there is one; the
    // caller has to expect null as well.
    if (dialog) {
        dialog->cancelButton()->setObjectName(QStringLiteral("discardCancel"));
        dialog->confirmButton()->setObjectName(QStringLiteral("discardConfirm"));
        dialog->messageLabel()->setObjectName(QStringLiteral("discardChangesText"));
    }
    return dialog;
}

} // namespace kelvora
