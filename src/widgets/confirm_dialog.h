#pragma once

// The one yes/no question the client asks: a title, a sentence, "Cancel" and a confirming button.
// It never blocks: `launch` opens it and runs `confirmed` once it has closed with the confirming
// button; `ask` awaits the answer. Tests answer the next question ahead of time with `setNextAnswer`
// (no dialog is shown then), or click its buttons by their object names.

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kelvora {

struct ConfirmText {
    QString title;
    QString message;
    QString confirmLabel;
    QString cancelLabel = QStringLiteral("Cancel");
    // Style sheet of the confirming button (red for what cannot be undone).
    QString confirmStyle;
    // The dialog's object name; its parts are named <name>Text, <name>Cancel and <name>Confirm.
    QString objectName = QStringLiteral("confirmDialog");

    // "Discard Changes?" before a form with unsaved work is left (a purchase, a challan): "Discard" in
    // red, "Keep Editing".
    static ConfirmText discardUnsavedWork(const QString& objectName);
};

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmDialog(const ConfirmText& text, QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* messageLabel() const { return m_message; }

    // Opens a dialog that deletes itself when closed; `confirmed` runs after it has closed, and only
    // when the confirming button closed it. Returns nullptr when a test answered ahead of time.
    static ConfirmDialog* launch(const ConfirmText& text, std::function<void()> confirmed, QWidget* parent);
    // True when the confirming button closed it; false for "Cancel", Escape or the window closed.
    static QCoro::Task<bool> ask(ConfirmText text, QWidget* parent);

    // For tests: the next question is answered with `answer` at once, without a dialog.
    static void setNextAnswer(std::optional<bool> answer);

private:
    QLabel* m_message = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

// Opens `dialog` (modal over its parent, deleted when it closes) and awaits its answer: true when it was
// accepted; rejected, closed in any other way or gone with its parent is false. The one way a flow waits
// on a dialog of its own (a form that asks before an action).
QCoro::Task<bool> askDialog(QDialog* dialog);

// Carries a question's answer to `ask` once the dialog has gone (queued, so the waiting code never
// runs inside the dialog's own closing or destruction).
class ConfirmAnswer : public QObject {
    Q_OBJECT
signals:
    void given(bool yes);
};

} // namespace kelvora
