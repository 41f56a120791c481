/*
 * Builds the whole question in the constructor and wires its two buttons to the dialog's own
 * reject and accept, so the answer reaches the caller as the dialog's result. The picked reason is
 * not copied anywhere: reason() reads it from the combo box, which still works after the dialog
 * has closed, as long as the object exists. No debit note is made here.
 */
#include "features/returns/widgets/debit_confirm_dialog.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/returns/models/debit_note.h"
#include "features/returns/widgets/returns_ui.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

DebitConfirmDialog::DebitConfirmDialog(const QString& purchaseNumber, int itemCount, double total, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("debitConfirmDialog"));
    setWindowTitle(QStringLiteral("Confirm Debit Note"));
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("Confirm Debit Note"), this);
    heading->setFont(interFont(17, QFont::Bold));
    column->addWidget(heading);
    column->addWidget(new QLabel(QStringLiteral("Purchase: ") + purchaseNumber, this));
    // The count fills %1 and the formatted total fills %2; the count is a plain number, so it
    // cannot bring in a marker that the second arg() would replace.
    auto* figures = new QLabel(QStringLiteral("Items: %1  •  Total: %2").arg(itemCount).arg(formatRupees(total)), this);
    figures->setObjectName(QStringLiteral("debitConfirmFigures"));
    column->addWidget(figures);
    column->addWidget(new QLabel(QStringLiteral("Reason for return:"), this));
    m_reasons = new QComboBox(this);
    m_reasons->setObjectName(QStringLiteral("debitReason"));
    m_reasons->addItems(debitNoteReasons());
    // Needs the items added first, because an empty box has no index 0 to select.
    m_reasons->setCurrentIndex(0);
    column->addWidget(m_reasons);

    auto* warning = new QFrame(this);
    warning->setObjectName(QStringLiteral("debitConfirmWarning"));
    // The selector names this one frame, which keeps the border and background off the icon and
    // text inside it.
    warning->setStyleSheet(QStringLiteral("QFrame#debitConfirmWarning { background: " CSS_ORANGE_50 "; border: 1px solid " CSS_ORANGE_200 "; border-radius: 8px; }"));
    auto* warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(10, 8, 10, 8);
    warningRow->addWidget(returns_ui::iconLabel(QStringLiteral("warning"), returns_ui::kOrange, 18, warning));
    auto* warningText = new QLabel(QStringLiteral("Stock will be reduced and supplier outstanding will be adjusted."), warning);
    warningText->setWordWrap(true);
    warningRow->addWidget(warningText, 1);
    column->addWidget(warning);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = returns_ui::outlinedButton(QStringLiteral("Cancel"), AppColors::textGrey, this);
    cancel->setObjectName(QStringLiteral("debitConfirmCancel"));
    auto* create = returns_ui::filledButton(QStringLiteral("Create Debit Note"), AppColors::primary, this);
    create->setObjectName(QStringLiteral("debitConfirmCreate"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so without this Enter
    // pressed elsewhere in the dialog could click one of them.
    for (QPushButton* b : {cancel, create})
        b->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    column->addLayout(buttons);
    // Ends the dialog with the same result as the Escape key.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &QDialog::accept);
}

QString DebitConfirmDialog::reason() const
{
    return m_reasons->currentText();
}

} // namespace kelvora
