/*
 * Builds two dialogs that end differently. The payment dialog does its own work: save() checks the
 * amount, awaits m_record with the buttons locked by setSaving(), then either stays open with an
 * error or closes and runs m_saved. Since that wait can outlast the dialog, the destructor ends
 * the guards that save() tests when it resumes. The delete dialog deletes nothing: it closes with
 * accept() or reject(), and its inventory checkbox is read through deleteInventory().
 */
#include "features/purchase/widgets/purchase_overview_dialogs.h"

#include "core/guarded.h"
#include "core/number_text.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/typed_number.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

namespace {

QLabel* dialogTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    // CSS_TEXT has to be a string literal macro, since QStringLiteral joins the pieces at compile
    // time.
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: " CSS_TEXT ";"));
    return title;
}

} // namespace

PurchasePaymentDialog::PurchasePaymentDialog(double remaining, Record record, std::function<void()> saved, QWidget* parent)
    : QDialog(parent), m_record(std::move(record)), m_saved(std::move(saved))
{
    setObjectName(QStringLiteral("purchasePayment"));
    setWindowTitle(QStringLiteral("Record Payment"));
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    column->addWidget(dialogTitle(windowTitle(), this));

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_amount = new QLineEdit(formatMoney2(remaining), this);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addRow(QStringLiteral("Payment Amount (₹)"), m_amount);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("paymentMode"));
    m_mode->addItems({QStringLiteral("Cash"), QStringLiteral("Online"), QStringLiteral("UPI")});
    form->addRow(QStringLiteral("Payment Mode"), m_mode);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("paymentNotes"));
    // Without this, Tab would type a tab character instead of moving on to the next control.
    m_notes->setTabChangesFocus(true);
    // Room for two lines of text plus 16 px: a line spacing of 17 gives 50.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 16);
    form->addRow(QStringLiteral("Notes (Optional)"), m_notes);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("paymentCancel"));
    m_save = new QPushButton(QStringLiteral("Save Payment"), this);
    m_save->setObjectName(QStringLiteral("paymentSave"));
    m_save->setDefault(true);
    // Keeps the button from shrinking below this width when setSaving() empties its text.
    m_save->setMinimumWidth(120);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 6px; padding: 7px 14px; }")
                          + AppTheme::disabledButtonRules());
    // The busy mark sits in a layout inside the button, so it stays centred where the text was.
    auto* saveRow = new QHBoxLayout(m_save);
    saveRow->setContentsMargins(0, 0, 0, 0);
    m_busy = new BusyMark(m_save, 18, AppColors::textGrey, BusyMark::Shape::Arc);
    m_busy->setObjectName(QStringLiteral("paymentSaving"));
    m_busy->hide();
    saveRow->addWidget(m_busy, 0, Qt::AlignCenter);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

PurchasePaymentDialog::~PurchasePaymentDialog()
{
    // A save() still waiting may resume after this; ending the guards makes its `self` test fail,
    // so it returns before touching a member.
    endGuards(this);
}

// Cancel is disabled, but Escape and the window's close button still work, which is why save()
// checks visibility after the wait.
void PurchasePaymentDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? QString() : QStringLiteral("Save Payment"));
    m_busy->setVisible(saving);
}

QCoro::Task<void> PurchasePaymentDialog::save()
{
    if (m_saving)
        co_return;
    // Unreadable text becomes 0 and gets the same message as a zero or negative amount.
    const double amount = typedNumber(m_amount->text()).value_or(0);
    if (amount <= 0) {
        AppNotification::snackBar(this, QStringLiteral("Please enter a valid amount"), {.background = SnackColors::red});
        co_return;
    }
    // An amount above what remains is sent as typed: the server holds the rule.
    const Guarded<PurchasePaymentDialog> self(this);
    setSaving(true);
    // Starts as a failure only to have a value; either the await or the catch replaces it.
    Result<PurchaseDetailResponse> reply = Failure(QString());
    try {
        // The fields are read before the wait starts, so what is sent cannot change afterwards. A
        // std::exception becomes a failure and so shares the error path below.
        reply = co_await m_record(m_mode->currentText(), m_notes->toPlainText(), amount);
    } catch (const std::exception& e) {
        reply = Failure(QString::fromUtf8(e.what()));
    }
    // Closed meanwhile (by the user, or with the overview): the reply is dropped.
    if (!self || !isVisible())
        co_return;
    // Unlocks before looking at the outcome, so after a failure the fields still hold the input
    // and Save can be pressed again.
    setSaving(false);
    if (reply.isFailure()) {
        AppNotification::snackBar(this, QStringLiteral("Error: ") + reply.failure().message, {.background = SnackColors::red});
        co_return;
    }
    // Copied because m_saved belongs to the dialog, which may be destroyed once accept() has
    // closed it; no member is touched after that call.
    const std::function<void()> saved = m_saved; // runs after the dialog has gone
    accept();
    if (saved)
        saved();
}

PurchaseDeleteDialog::PurchaseDeleteDialog(const QString& purchaseNumber, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("purchaseDelete"));
    setWindowTitle(QStringLiteral("Delete Purchase"));
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    column->addWidget(dialogTitle(windowTitle(), this));
    auto* question = new QLabel(QStringLiteral("Are you sure you want to delete purchase \"%1\"?").arg(purchaseNumber), this);
    question->setObjectName(QStringLiteral("purchaseDeleteText"));
    question->setWordWrap(true);
    column->addWidget(question);

    auto* box = new QWidget(this);
    // The name in the selector keeps the red ground off the label and checkbox inside; the
    // attribute makes a plain widget paint it.
    box->setObjectName(QStringLiteral("purchaseDeleteBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#purchaseDeleteBox { background: " CSS_RED_50 "; border-radius: 8px; }"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(10, 8, 10, 8);
    m_inventory = new QCheckBox(QStringLiteral("Also delete inventory items added by this purchase"), box);
    m_inventory->setObjectName(QStringLiteral("deleteInventory"));
    boxColumn->addWidget(m_inventory);
    m_warning = new QLabel(QStringLiteral("This will permanently remove the medicine records from inventory."), box);
    m_warning->setObjectName(QStringLiteral("deleteInventoryWarning"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color: " CSS_ERROR "; font-size: 12px;"));
    // The warning starts hidden to match the unchecked box, then follows it through the toggled
    // signal.
    m_warning->setVisible(false);
    boxColumn->addWidget(m_warning);
    connect(m_inventory, &QCheckBox::toggled, m_warning, &QWidget::setVisible);
    column->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("purchaseDeleteCancel"));
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("purchaseDeleteConfirm"));
    m_delete->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_ERROR "; color: white; border-radius: 6px; padding: 7px 14px; }")
                            + AppTheme::disabledButtonRules());
    buttons->addWidget(cancel);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only closes with the accepted result; the deletion is up to whoever opened the dialog, who
    // can read deleteInventory() while the dialog object exists.
    connect(m_delete, &QPushButton::clicked, this, &QDialog::accept);
}

bool PurchaseDeleteDialog::deleteInventory() const
{
    return m_inventory->isChecked();
}

} // namespace kelvora
