/*
 * Asks a yes/no question without blocking, with the answer going either to a callback or to an
 * awaiting coroutine. Both ways first look for an answer stored by setNextAnswer and build a
 * dialog only when there is none. With a dialog, the buttons end in accept or reject, and its
 * finished signal carries the result on, directly to the callback or through a relay object to the
 * coroutine. The stored answer is shared by launch and ask and is used up by whichever comes
 * first.
 */
#include "widgets/confirm_dialog.h"

#include "core/theme/css_colors.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace kelvora {
namespace {

std::optional<bool>& nextAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

std::optional<bool> takeNextAnswer()
{
    // The slot is emptied in the same step, so one stored answer serves one question and the next
    // one shows a dialog again.
    return std::exchange(nextAnswer(), std::nullopt);
}

} // namespace

ConfirmDialog::ConfirmDialog(const ConfirmText& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(text.objectName);
    setWindowTitle(text.title);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(text.title, this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(title);
    m_message = new QLabel(text.message, this);
    m_message->setObjectName(text.objectName + QStringLiteral("Text"));
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(text.cancelLabel, this);
    m_cancel->setObjectName(text.objectName + QStringLiteral("Cancel"));
    // Enter on an opened question keeps things as they are.
    m_cancel->setDefault(true);
    m_confirm = new QPushButton(text.confirmLabel, this);
    m_confirm->setObjectName(text.objectName + QStringLiteral("Confirm"));
    if (!text.confirmStyle.isEmpty())
        m_confirm->setStyleSheet(text.confirmStyle);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
}

ConfirmDialog* ConfirmDialog::launch(const ConfirmText& text, std::function<void()> confirmed, QWidget* parent)
{
    // The condition tests whether an answer is stored, not whether it is a yes: a stored false
    // also ends here, with nullptr returned and `confirmed` not run.
    if (const std::optional<bool> answer = takeNextAnswer()) {
        if (*answer && confirmed)
            confirmed();
        return nullptr;
    }
    auto* dialog = new ConfirmDialog(text, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // `finished` comes once the dialog is hidden, so what `confirmed` opens is not covered by it.
    connect(dialog, &QDialog::finished, dialog, [confirmed = std::move(confirmed)](int result) {
        if (result == QDialog::Accepted && confirmed)
            confirmed();
    });
    dialog->open();
    return dialog;
}

QCoro::Task<bool> ConfirmDialog::ask(ConfirmText text, QWidget* parent)
{
    if (const std::optional<bool> answer = takeNextAnswer())
        co_return *answer;
    co_return co_await askDialog(new ConfirmDialog(text, parent));
}

QCoro::Task<bool> askDialog(QDialog* dialog)
{
    // The relay lives in the coroutine's frame and is the context of both connections below, so
    // they end with it if the coroutine is destroyed while waiting.
    ConfirmAnswer relay;
    // A dialog deleted on close reports twice, first finished and then destroyed. The flag lets
    // the first report win: after an accept, the later "no" from destroyed is dropped. It is
    // shared because each connection holds its own copy of `give`.
    auto answered = std::make_shared<bool>(false);
    const auto give = [&relay, answered](bool yes) {
        if (std::exchange(*answered, true))
            return;
        // Queued on the relay: dropped if the waiting coroutine has already gone.
        QMetaObject::invokeMethod(&relay, [&relay, yes] { emit relay.given(yes); }, Qt::QueuedConnection);
    };
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, &relay, [give](int result) { give(result == QDialog::Accepted); });
    // Closed with its parent (the page went away): that is a "no".
    QObject::connect(dialog, &QObject::destroyed, &relay, [give] { give(false); });
    dialog->open();
    // `given` is heard only from here on. Since `give` queues its emit, an answer that came while
    // the dialog was opening would still wait for the event loop instead of being lost.
    const bool yes = co_await qCoro(&relay, &ConfirmAnswer::given);
    co_return yes;
}

void ConfirmDialog::setNextAnswer(std::optional<bool> answer)
{
    // Passing nullopt clears an answer that no question has used yet.
    nextAnswer() = answer;
}

ConfirmText ConfirmText::discardUnsavedWork(const QString& objectName)
{
    ConfirmText text;
    text.title = QStringLiteral("Discard Changes?");
    text.message = QStringLiteral("All unsaved data will be lost.");
    text.confirmLabel = QStringLiteral("Discard");
    text.cancelLabel = QStringLiteral("Keep Editing");
    // CSS_ERROR is joined to the neighbouring literals at compile time, so it has to stay a macro
    // that expands to a string literal.
    text.confirmStyle = QStringLiteral("QPushButton { background: " CSS_ERROR "; color: white; border-radius: 6px; padding: 6px 14px; }");
    text.objectName = objectName;
    return text;
}

} // namespace kelvora
