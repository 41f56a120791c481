/*
 * Shows a customer's limit, outstanding balance and the difference in a dialog with two ways out.
 * The constructor builds everything from the values passed in and reads no billing state, so the
 * amounts do not change while it is open. The removal callback runs from its own button alone;
 * Escape closes the dialog without it. launch() is the way to open one that cleans up after
 * itself.
 */
#include "features/billing/widgets/credit_limit_dialog.h"

#include "core/theme/app_colors.h"
#include "features/billing/providers/customer_search_controller.h"
#include "features/billing/widgets/pos_fields.h"
#include "widgets/pos_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"
#include "widgets/elided_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// One line of the amounts box: icon, label at the left, "₹" amount at the right.
QWidget* creditRow(const QString& label, const QString& amount, const QString& colour, PosIcon icon,
                   const QString& objectName, QWidget* parent, bool isBold = false)
{
    // The colour string is used twice, as a QColor for the icon and as CSS for the amount, so it
    // must be in a form both understand. The object name goes on the amount label, not on the row.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* mark = new QLabel(row);
    mark->setPixmap(posIcon(icon, QColor(colour), 16).pixmap(16, 16));
    auto* name = new QLabel(label, row);
    name->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    auto* value = new QLabel(amount, row);
    value->setObjectName(objectName);
    // The second placeholder is empty for a normal row, which leaves just the colour rule.
    value->setStyleSheet(QStringLiteral("color: %1;%2").arg(colour, isBold ? QStringLiteral(" font-weight: bold;") : QString()));
    layout->addWidget(mark);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(value);
    return row;
}

} // namespace

// The callback may be empty; "Remove Customer" then just closes the dialog.
CreditLimitDialog::CreditLimitDialog(const QString& name, double creditLimit, double outstanding,
                                     std::function<void()> removeCustomer, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("creditLimitDialog"));
    setWindowTitle(QStringLiteral("Credit Limit Exceeded"));
    setMaximumWidth(400);
    const QString shownName = creditDialogName(name);
    // Goes negative once the balance passes the limit: 10000 less 12500 leaves -2500. It is shown
    // as it is, in red, and so is exactly 0; green needs something left.
    const double remaining = creditLimit - outstanding;

    auto* column = new QVBoxLayout(this);
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("creditLimitBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    // The selector names the band itself, so the red background rule does not apply to the icon
    // and title inside it.
    band->setStyleSheet(QStringLiteral("QWidget#creditLimitBand { background: " CSS_RED_100 "; }"));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 12, 12, 12);
    auto* blocked = new QLabel(band);
    blocked->setPixmap(posIcon(PosIcon::Blocked, AppColors::red600, 22).pixmap(22, 22));
    auto* title = new QLabel(QStringLiteral("<b>Credit Limit Exceeded</b>"), band);
    title->setTextFormat(Qt::RichText);
    title->setObjectName(QStringLiteral("creditLimitTitle"));
    title->setStyleSheet(QStringLiteral("color: " CSS_RED_800 "; font-size: 16px;"));
    bandRow->addWidget(blocked);
    bandRow->addWidget(title, 1);
    column->addWidget(band);

    // The customer's name wraps anywhere and is cut after four lines of the message: it never widens the
    // dialog.
    QLabel* text = nameLabel(QStringLiteral("Cannot create invoice for %1 because their outstanding balance exceeds the allowed limit.")
                                 .arg(shownName),
                             this, 4);
    text->setObjectName(QStringLiteral("creditLimitText"));
    column->addWidget(text);

    auto* box = new QFrame(this);
    // QLabel derives from QFrame, so this rule reaches the labels inside the box as well.
    box->setStyleSheet(QStringLiteral("QFrame { background: " CSS_GREY_50 "; border-radius: 8px; }"));
    auto* rows = new QVBoxLayout(box);
    rows->addWidget(creditRow(QStringLiteral("Credit Limit"), rupees(creditLimit), QStringLiteral(CSS_BLUE_600),
                              PosIcon::CreditCard, QStringLiteral("creditLimitAmount"), box));
    rows->addWidget(creditRow(QStringLiteral("Outstanding"), rupees(outstanding), QStringLiteral(CSS_RED_600),
                              PosIcon::Warning, QStringLiteral("creditOutstandingAmount"), box));
    rows->addWidget(creditRow(QStringLiteral("Remaining"), rupees(remaining),
                              remaining > 0 ? QStringLiteral(CSS_EMERALD_600) : QStringLiteral(CSS_RED_600), PosIcon::Wallet,
                              QStringLiteral("creditRemainingAmount"), box, true));
    column->addWidget(box);

    auto* buttons = new QHBoxLayout;
    auto* remove = new QPushButton(QStringLiteral("Remove Customer"), this);
    remove->setObjectName(QStringLiteral("creditRemoveCustomer"));
    auto* understood = new QPushButton(QStringLiteral("Understood"), this);
    understood->setObjectName(QStringLiteral("creditUnderstood"));
    understood->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_RED_600 "; color: white; padding: 6px 14px; }")
                              + AppTheme::disabledButtonRules());
    // Enter takes the choice that leaves the bill as it is.
    understood->setDefault(true);
    buttons->addWidget(remove);
    buttons->addWidget(understood);
    column->addLayout(buttons);

    connect(understood, &QPushButton::clicked, this, &QDialog::accept);
    // Tied to the click rather than to the rejected signal, because Escape rejects the dialog too
    // and must not remove the customer.
    connect(remove, &QPushButton::clicked, this, [this, removeCustomer = std::move(removeCustomer)] {
        const auto remove = removeCustomer; // the dialog may be gone once closed
        // Closes first, so that whatever the callback opens or changes does not happen beneath
        // this modal dialog. From here on the handler uses just its local copy of the callback.
        reject();
        if (remove)
            remove();
    });
}

// Returns at once with the dialog open; the answer arrives through the callback. The pointer is
// good only until the dialog closes, so a caller that keeps it needs a QPointer.
CreditLimitDialog* CreditLimitDialog::launch(const QString& name, double creditLimit, double outstanding,
                                             std::function<void()> removeCustomer, QWidget* parent)
{
    auto* dialog = new CreditLimitDialog(name, creditLimit, outstanding, std::move(removeCustomer), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace kelvora
