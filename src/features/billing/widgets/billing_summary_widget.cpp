/*
 * Builds the bill panel once in the constructor, then keeps it in step with the billing notifier's
 * state. Edits of the discount, payment mode and received amount go to the notifier's setters, and
 * its changed signal brings the state back through showState(). The input signals connected here
 * are the ones Qt sends for user actions, so values written by showState() do not loop back.
 * checkout() is a coroutine that awaits the notifier, then calls the edit hook, opens the success
 * dialog or shows the error. The notifier is held by reference and must outlive the panel.
 */
#include "features/billing/widgets/billing_summary_widget.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"

#include "core/calc_engine/tax_engine.h"
#include "core/number_text.h"
#include "core/widgets/app_notification.h"
#include "features/billing/logic/checkout_steps.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/widgets/pos_fields.h"
#include "widgets/pos_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kelvora {

namespace {

// Hands back three things: the row widget as the result, and its two labels through the reference
// parameters. The labels are children of the row, so the pointers stay valid just as long as the
// row does. A sub row is indented by 16 px and set in smaller grey type.
QWidget* row(const QString& label, QLabel*& labelOut, QLabel*& amount, bool isSubRow, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* line = new QHBoxLayout(w);
    line->setContentsMargins(isSubRow ? 16 : 0, 2, 0, 2);
    labelOut = new QLabel(label, w);
    amount = new QLabel(QStringLiteral("₹0.00"), w);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString size = isSubRow ? QStringLiteral("12px") : QStringLiteral("14px");
    const QString colour = isSubRow ? QStringLiteral(CSS_TEXT_GREY) : QStringLiteral(CSS_TEXT_SECONDARY);
    labelOut->setStyleSheet(QStringLiteral("color: %1; font-size: %2;").arg(colour, size));
    amount->setStyleSheet(QStringLiteral("color: %1; font-size: %2; font-weight: bold;").arg(colour, size));
    line->addWidget(labelOut);
    line->addStretch(1);
    line->addWidget(amount);
    return w;
}

// The panel's fields sit inside its rows: the application's roomy field padding would make the
// discount row taller than the rows around it and leave a hole under the GST row.
const QString kRowField = QStringLiteral("QLineEdit { padding: 3px 8px; border-radius: 6px; }"
                                         "QLineEdit:focus { padding: 2px 7px; }");

} // namespace

// The order matters at the end: the widgets must all exist before the signals are connected and
// before showState() runs, since it writes to nearly all of them without null checks.
BillingSummaryWidget::BillingSummaryWidget(BillingNotifier& billing, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_billing(billing), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("billingSummary"));
    setFixedWidth(350);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);

    m_bannerBox = new QWidget(this);
    m_bannerBox->setObjectName(QStringLiteral("marginBannerBox"));
    // Lets a plain QWidget paint the background that showState() gives it by stylesheet.
    m_bannerBox->setAttribute(Qt::WA_StyledBackground);
    auto* banner = new QHBoxLayout(m_bannerBox);
    banner->setContentsMargins(10, 8, 10, 8);
    banner->setSpacing(6);
    m_bannerIcon = new QLabel(m_bannerBox);
    m_bannerIcon->setFixedSize(16, 16);
    m_banner = new QLabel(m_bannerBox);
    m_banner->setObjectName(QStringLiteral("marginBanner"));
    banner->addWidget(m_bannerIcon);
    banner->addWidget(m_banner, 1);
    column->addWidget(m_bannerBox);

    // The rows scroll while the banner above and the CHECKOUT button below stay outside the scroll
    // area, so both remain visible on a low window.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    m_zeroGstNotice = new QLabel(QStringLiteral("ZERO GST — Estimate Mode (Excluded from Reports)"), list);
    m_zeroGstNotice->setObjectName(QStringLiteral("zeroGstNotice"));
    m_zeroGstNotice->setWordWrap(true);
    m_zeroGstNotice->setStyleSheet(
        QStringLiteral("background: " CSS_AMBER_100 "; color: " CSS_AMBER_800 "; border-radius: 6px; padding: 6px; font-weight: bold;"));
    rows->addWidget(m_zeroGstNotice);

    // Takes the label pointers that nothing needs later; the labels themselves belong to their
    // rows.
    QLabel* unused = nullptr;
    rows->addWidget(row(QStringLiteral("Sub Total"), unused, m_subTotal, false, list));
    m_subTotal->setObjectName(QStringLiteral("subTotal"));
    rows->addWidget(row(QStringLiteral("GST"), m_gstLabel, m_gst, false, list));
    m_gstLabel->setTextFormat(Qt::RichText); // struck through while GST is zeroed
    m_gst->setObjectName(QStringLiteral("gstTotal"));
    // The two halves are kept as whole rows, so that showState() can hide label and amount
    // together.
    m_cgstRow = row(QStringLiteral("CGST"), unused, m_cgst, true, list);
    m_cgst->setObjectName(QStringLiteral("cgst"));
    m_sgstRow = row(QStringLiteral("SGST"), unused, m_sgst, true, list);
    m_sgst->setObjectName(QStringLiteral("sgst"));
    rows->addWidget(m_cgstRow);
    rows->addWidget(m_sgstRow);

    auto* discountRow = new QHBoxLayout;
    m_discountLabel = new QLabel(QStringLiteral("Discount (%)"), list);
    m_discountLabel->setObjectName(QStringLiteral("billDiscountLabel"));
    m_discount = posPercentField(QStringLiteral("billDiscount"), list);
    m_discount->setFixedWidth(70);
    m_discount->setAlignment(Qt::AlignRight);
    m_discount->setStyleSheet(kRowField);
    discountRow->addWidget(m_discountLabel);
    discountRow->addStretch(1);
    discountRow->addWidget(m_discount);
    rows->addLayout(discountRow);

    auto* divider = new QFrame(list);
    divider->setFrameShape(QFrame::HLine);
    rows->addWidget(divider);
    QLabel* grandLabel = nullptr;
    rows->addWidget(row(QStringLiteral("GRAND TOTAL"), grandLabel, m_grandTotal, false, list));
    m_grandTotal->setObjectName(QStringLiteral("grandTotal"));
    // Replaces the styles row() has just set; these calls must stay after it.
    grandLabel->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: " CSS_TEXT ";"));
    m_grandTotal->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: " CSS_PRIMARY ";"));

    rows->addWidget(new QLabel(QStringLiteral("Payment Mode"), list));
    m_paymentMode = new QComboBox(list);
    m_paymentMode->setObjectName(QStringLiteral("paymentMode"));
    // These texts are also the values: the chosen text is passed to setPaymentMode(), and
    // showState() looks the state's mode up among them and compares it with "Credit". Renaming one
    // here alone would break that match.
    m_paymentMode->addItems({QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card"), QStringLiteral("Credit")});
    rows->addWidget(m_paymentMode);

    // Label and field share one container because showState() shows them for credit sales and
    // hides them otherwise.
    m_receivedBlock = new QWidget(list);
    auto* received = new QVBoxLayout(m_receivedBlock);
    received->setContentsMargins(0, 0, 0, 0);
    received->addWidget(new QLabel(QStringLiteral("Amount Received Upfront (₹)"), m_receivedBlock));
    m_received = posNumberField(QStringLiteral("amountReceived"), m_receivedBlock);
    received->addWidget(m_received);
    rows->addWidget(m_receivedBlock);
    rows->addStretch(1);

    m_checkout = new QPushButton(QStringLiteral("CHECKOUT"), this);
    m_checkout->setObjectName(QStringLiteral("checkoutButton"));
    m_checkout->setAutoDefault(true); // Enter presses it once it has the focus
    m_checkout->setMinimumHeight(48);
    m_checkout->setStyleSheet(QStringLiteral(
        "QPushButton { background: " CSS_PRIMARY "; color: white; font-weight: bold; font-size: 16px; border-radius: 8px; }"
        "QPushButton:focus { border: 3px solid " CSS_PRIMARY_DARK "; }")
        + AppTheme::disabledButtonRules());
    column->addWidget(m_checkout);

    // The store's default discount applies to a fresh empty bill, once.
    double d = m_billing.state().discountPercent;
    // A discount already in the state, or a cart with lines, wins over the store's default; a
    // default that is unset, zero or negative is ignored. With 0 in the state, an empty cart and a
    // default of 5, d becomes 5.
    if (d == 0 && m_billing.state().cart.empty() && m_hooks.storeDefaultDiscount && *m_hooks.storeDefaultDiscount > 0) {
        d = *m_hooks.storeDefaultDiscount;
        // Written from the event loop, after the constructor has returned. With the panel as
        // context object, the call is dropped if the panel is destroyed first.
        QTimer::singleShot(0, this, [this, d] { m_billing.setDiscountPercent(d); });
    }
    m_discount->setText(formatReal(d));

    // textEdited, unlike textChanged, is not sent for setText(), so syncController() can write the
    // field without calling the notifier again. Text that is no number counts as 0.
    connect(m_discount, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_billing.setDiscountPercent(readNumber(text).value_or(0)); });
    // activated is sent for a choice by the user, not for the setCurrentIndex() in showState().
    connect(m_paymentMode, &QComboBox::activated, this,
            [this](int index) { m_billing.setPaymentMode(m_paymentMode->itemText(index)); });
    connect(m_received, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_billing.setAmountReceived(readNumber(text).value_or(0)); });
    // The returned task is dropped here, so checkout() itself has to check that the panel still
    // exists after its wait.
    connect(m_checkout, &QPushButton::clicked, this, [this] { checkout(); });
    connect(&m_billing, &StateNotifierBase::changed, this, &BillingSummaryWidget::showState);
    showState();
}

// Compares numbers, not text, so that the user's own spelling survives the round trip through the
// state. Typing "5.0" sets 5, showState() calls back with 5, the values match and the field keeps
// "5.0". An emptied field reads as 0 and stays empty while the state holds 0.
void BillingSummaryWidget::syncController(double percent)
{
    if (readNumber(m_discount->text()).value_or(0) == percent)
        return;
    m_discount->setText(formatReal(percent));
}

// Redraws the whole panel from the state, whatever changed. It runs once from the constructor and
// then on each changed signal, so it must be cheap and must not overwrite what the user is typing.
void BillingSummaryWidget::showState()
{
    const BillingState& s = m_billing.state();
    syncController(s.discountPercent);

    m_bannerBox->setVisible(!s.cart.empty());
    const QColor bannerColour = s.isLossMaking ? AppColors::red700 : AppColors::emerald700;
    // The wording carries the sign of a loss: a totalProfit of -120 is shown as a loss of 120.
    if (s.isLossMaking)
        m_banner->setText(QStringLiteral("Loss Warning: ") + rupees(std::abs(s.totalProfit)));
    else
        m_banner->setText(QStringLiteral("Est. Margin: ") + rupees(s.totalProfit));
    // The "loss" property remembers which look was applied last, so the icon and stylesheets are
    // rebuilt just when profit turns to loss or back. Before the first call the property is unset,
    // which equals neither true nor false, so the first call applies a look in either case.
    if (m_bannerIcon->property("loss") != QVariant(s.isLossMaking)) {
        m_bannerIcon->setProperty("loss", s.isLossMaking);
        m_bannerIcon->setPixmap(posIcon(s.isLossMaking ? PosIcon::Warning : PosIcon::TrendUp, bannerColour, 16).pixmap(16, 16));
        m_bannerBox->setStyleSheet(QStringLiteral("QWidget#marginBannerBox { background: %1; border-radius: 6px; }")
                                       .arg(s.isLossMaking ? QStringLiteral(CSS_RED_100) : QStringLiteral(CSS_EMERALD_100)));
        m_banner->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(bannerColour.name()));
    }
    m_zeroGstNotice->setVisible(s.isZeroGst);
    m_subTotal->setText(rupees(s.subTotal));
    // With GST zeroed the amount shown is a literal 0, whatever gstTotal holds, and the CGST and
    // SGST rows below are hidden.
    if (s.isZeroGst) {
        m_gstLabel->setText(QStringLiteral("<s>GST (Zeroed)</s>"));
        m_gstLabel->setStyleSheet(QStringLiteral("color: " CSS_HINT "; font-size: 14px;"));
        m_gst->setText(rupees(0));
    } else {
        m_gstLabel->setText(QStringLiteral("GST"));
        m_gstLabel->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-size: 14px;"));
        m_gst->setText(rupees(s.gstTotal));
    }
    // A bill with no GST to split hides both half rows too, even outside the zero GST mode.
    const bool halves = !s.isZeroGst && s.gstTotal > 0;
    m_cgstRow->setVisible(halves);
    m_sgstRow->setVisible(halves);
    // One half rounded, the other the rest: the two rows add up to the GST row.
    const GstHalves split = splitGst(s.gstTotal);
    m_cgst->setText(QStringLiteral("₹") + QString::number(split.cgst, 'f', 2));
    m_sgst->setText(QStringLiteral("₹") + QString::number(split.sgst, 'f', 2));
    m_discountLabel->setText(s.isWholesale ? QStringLiteral("Scheme Disc (%)") : QStringLiteral("Discount (%)"));
    m_grandTotal->setText(rupees(s.grandTotal));

    // findText() gives -1 for a mode that is not in the list; the selector then keeps its present
    // choice.
    const int modeIndex = m_paymentMode->findText(s.paymentMode);
    if (modeIndex >= 0)
        m_paymentMode->setCurrentIndex(modeIndex);
    // The received field is filled on the change into Credit, not on later updates. Going from
    // Cash to Credit finds "Cash" in m_shownMode and writes the amount; while the user then types,
    // m_shownMode is already "Credit" and the text is left alone.
    const bool credit = s.paymentMode == QStringLiteral("Credit");
    if (credit && m_shownMode != s.paymentMode)
        m_received->setText(formatReal(s.amountReceived)); // made afresh each time Credit is chosen
    // Must follow the comparison above, which needs the mode of the previous call.
    m_shownMode = s.paymentMode;
    m_receivedBlock->setVisible(credit);

    // An empty cart or a running load blocks the button; during a load its text is an ellipsis.
    m_checkout->setEnabled(!s.cart.empty() && !s.isLoading);
    m_checkout->setText(s.isLoading ? QStringLiteral("…") : QStringLiteral("CHECKOUT"));
}

// An invoice from the notifier means success, no value means failure. Success splits again: an
// edited sale ends with the editSaved hook and no dialog, a new one refreshes the inventory and
// opens the success dialog.
QCoro::Task<void> BillingSummaryWidget::checkout()
{
    Guarded<BillingSummaryWidget> self(this);
    // Read before the wait, because the state may have moved on to another bill by the time the
    // result arrives.
    const bool wasEdit = m_billing.state().editingInvoiceId.has_value();
    BillingNotifier* billing = &m_billing;
    const std::optional<json> invoice = co_await billing->checkout();
    // The panel may have been destroyed during the wait; from here on members can be used only
    // after this check.
    if (!self)
        co_return;
    if (invoice) {
        // Nothing of the panel is touched after the hook returns, since the hook may close the
        // view that holds it, as the checkout sheet does.
        if (wasEdit) {
            if (m_hooks.editSaved)
                m_hooks.editSaved();
            co_return;
        }
        // The invoice already exists at this point, so an exception thrown by the refresh is
        // swallowed: it must not keep the success dialog from opening.
        if (m_hooks.refreshInventory) {
            try {
                m_hooks.refreshInventory();
            } catch (...) {
            }
        }
        // The dialog belongs to the top-level window and deletes itself on close, so it does not
        // depend on the panel's life. The handlers below therefore have to allow for a panel that
        // is gone.
        auto* dialog = new QDialog(window());
        dialog->setObjectName(QStringLiteral("checkoutSuccessDialog"));
        dialog->setWindowTitle(QStringLiteral("Success"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* column = new QVBoxLayout(dialog);
        auto* titleRow = new QHBoxLayout;
        auto* tick = new QLabel(dialog);
        tick->setPixmap(posIcon(PosIcon::Check, AppColors::success, 22).pixmap(22, 22));
        auto* title = new QLabel(QStringLiteral("<b>Success</b>"), dialog);
        title->setTextFormat(Qt::RichText);
        titleRow->addWidget(tick);
        titleRow->addWidget(title, 1);
        column->addLayout(titleRow);
        auto* message = new QLabel(QStringLiteral("Invoice created successfully!"), dialog);
        message->setObjectName(QStringLiteral("checkoutSuccessMessage"));
        column->addWidget(message);
        auto* buttons = new QHBoxLayout;
        auto* view = new QPushButton(QStringLiteral("View Invoice"), dialog);
        view->setObjectName(QStringLiteral("viewInvoiceButton"));
        auto* next = new QPushButton(QStringLiteral("Start New Sale"), dialog);
        next->setObjectName(QStringLiteral("startNewSaleButton"));
        // Enter starts the next sale; viewing the invoice takes a deliberate choice.
        next->setDefault(true);
        buttons->addStretch(1);
        buttons->addWidget(view);
        buttons->addWidget(next);
        column->addLayout(buttons);
        connect(next, &QPushButton::clicked, dialog, &QDialog::accept);
        // Left for the next sale ("Start New Sale", Esc), the counter is ready for it at once: the CHECKOUT
        // button that had the keyboard is disabled by the emptied cart, so the screen takes it back.
        auto viewing = std::make_shared<bool>(false);
        // finished comes for both buttons and for Esc, so the shared flag tells a view request
        // from the other ways out. Both handlers hold the flag by shared pointer, as this
        // coroutine has ended by then. The panel as context object drops the connection if it is
        // destroyed.
        connect(dialog, &QDialog::finished, this, [this, viewing] {
            if (!*viewing && m_hooks.nextSale)
                m_hooks.nextSale();
        });
        // Copied for the button's handler, which runs after the coroutine and its local invoice
        // are gone.
        const json shown = *invoice;
        connect(view, &QPushButton::clicked, dialog, [this, self, dialog, shown, viewing] {
            *viewing = true;
            // accept() sends finished before it returns, so the flag must be set first; otherwise
            // nextSale would run before the invoice is shown.
            dialog->accept();
            if (self && m_hooks.viewInvoice)
                m_hooks.viewInvoice(shown);
        });
        dialog->setModal(true);
        // open() returns at once instead of running its own event loop, so the coroutine finishes
        // while the dialog is still up.
        dialog->open();
        co_return;
    }
    // Reached when no invoice came back. The credit limit case is recognised by the state's flag
    // or by the error text, and either one is enough to keep the note away.
    const auto& error = m_billing.state().error;
    // A refused credit sale is the screen's credit-limit dialog, not a note here.
    if (error && !m_billing.state().creditLimitRefusal && !checkout::isCreditLimitText(*error))
        AppNotification::snackBar(this, *error, {.background = SnackColors::orange, .infoIcon = true});
}

} // namespace kelvora
