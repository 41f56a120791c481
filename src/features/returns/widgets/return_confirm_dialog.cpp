/*
 * Puts the facts of a return before the user and leaves the answer in the dialog's result code.
 * The constructor builds everything once from the values it is given, so a later change to the
 * return does not reach an open dialog. Both buttons merely close it, one through accept() and the
 * other through reject(); acting on the answer is left to the caller. The reason lives in the text
 * field, so reason() must be called while the dialog object still exists.
 */
#include "features/returns/widgets/return_confirm_dialog.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/returns/widgets/returns_ui.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

ReturnConfirmDialog::ReturnConfirmDialog(const QString& invoiceNumber, int itemCount, double refund, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("returnConfirmDialog"));
    setWindowTitle(QStringLiteral("Confirm Return"));
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(12);

    auto* title = new QHBoxLayout;
    title->addWidget(returns_ui::iconLabel(QStringLiteral("warning"), returns_ui::kAmber, 22, this));
    auto* heading = new QLabel(QStringLiteral("Confirm Return"), this);
    heading->setFont(interFont(17, QFont::Bold));
    title->addWidget(heading, 1);
    column->addLayout(title);

    auto* summary = returns_ui::card(this, QStringLiteral("returnConfirmSummary"));
    // Replaces the sheet that card() has set. The rule names the frame because QLabel is a QFrame
    // too, and a bare QFrame rule would box every label of the summary.
    summary->setStyleSheet(QStringLiteral("QFrame#returnConfirmSummary { background: " CSS_GREY_50 "; border: 1px solid " CSS_BORDER "; border-radius: 8px; }"));
    auto* rows = new QVBoxLayout(summary);
    rows->setContentsMargins(12, 10, 12, 10);
    returns_ui::addDetailRow(rows, QStringLiteral("Invoice:"), invoiceNumber);
    returns_ui::addDetailRow(rows, QStringLiteral("Items to return:"), QString::number(itemCount));
    returns_ui::addDetailRow(rows, QStringLiteral("Refund amount:"), formatRupees(refund), false, AppColors::error);
    column->addWidget(summary);

    column->addWidget(new QLabel(QStringLiteral("Reason for return (optional):"), this));
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("returnReason"));
    m_reason->setPlaceholderText(QStringLiteral("e.g. Expired, Damaged, Wrong medicine..."));
    // Tab moves on to the buttons and does not put a tab character into the reason.
    m_reason->setTabChangesFocus(true);
    // Two lines of text plus 18 pixels for the margins and frame: with a line spacing of 17 that
    // is 2 * 17 + 18 = 52. Longer reasons scroll.
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 2 + 18);
    column->addWidget(m_reason);
    auto* warning = new QLabel(QStringLiteral("\u26A0\uFE0F This action will reverse stock and create a credit note."), this);
    warning->setWordWrap(true);
    setTextColour(warning, returns_ui::kAmber);
    column->addWidget(warning);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = returns_ui::outlinedButton(QStringLiteral("Cancel"), AppColors::textGrey, this);
    cancel->setObjectName(QStringLiteral("returnConfirmCancel"));
    auto* process = returns_ui::filledButton(QStringLiteral("Process Return"), AppColors::error, this);
    process->setObjectName(QStringLiteral("returnConfirmProcess"));
    // Keeps QDialog from choosing one of the two as the button that a stray Enter presses.
    for (QPushButton* b : {cancel, process})
        b->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(process);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(process, &QPushButton::clicked, this, &QDialog::accept);
}

// An untouched field gives an empty string, never the placeholder; spaces and line breaks stay in.
QString ReturnConfirmDialog::reason() const
{
    return m_reason->toPlainText();
}

} // namespace kelvora
