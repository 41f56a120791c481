/*
 * Builds the windows of a hospital checkout and reports what the user does in them; saving,
 * charging and printing are left to the caller. A picked or typed item goes out as an
 * HmsBillingLineItem through the function given to the add dialog, which then closes. The payment
 * dialog emits confirmed() and stays open while its owner reads mode() and reference() and drives
 * setProcessing(). The receipt is filled once from the payment and the bill, and its buttons only
 * emit signals or close it.
 */
#include "features/hms/screens/hms_billing_dialogs.h"
#include "core/date_text.h"
#include "core/clock.h"

#include "core/json_readers.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// "Lab" is also written as a literal for lines picked from the tests tab, and "Procedure" is
// preselected by its text, so renaming either here means changing those places too. A preselection
// that matches no entry leaves the first one current.
const QStringList kCategories{QStringLiteral("Consultation"), QStringLiteral("Lab"), QStringLiteral("Room"),
                              QStringLiteral("Procedure"), QStringLiteral("Pharmacy"), QStringLiteral("Other")};
// The first entry is current when the payment dialog opens, and "Cash" fits the reference field
// starting out hidden. "Card", "UPI" and "Bank Transfer" are compared by text when the mode
// changes; a renamed mode would no longer show that field.
const QStringList kModes{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI"), QStringLiteral("Insurance"),
                         QStringLiteral("Bank Transfer")};

QListWidget* pickList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setStyleSheet(QStringLiteral("QListWidget { border: none; } QListWidget::item { padding: 8px; border-bottom: 1px solid %1; }"
                                       "QListWidget::item:selected { background: %2; color: %3; }")
                            .arg(AppColors::border.name(), AppColors::highlight.name(), AppColors::text.name()));
    return list;
}

QLabel* emptyNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; padding: 30px;").arg(AppColors::textGrey.name()));
    return label;
}

QLabel* rule(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    return line;
}

// A line of two texts, one at each end. The left one may hold a name (the patient, a service): it takes
// what the amount leaves, wrapping anywhere onto a second line and cut there.
QHBoxLayout* pair(QWidget* parent, const QString& left, const QString& right, const QString& style = {},
                  const QString& rightName = {})
{
    auto* row = new QHBoxLayout;
    ElidedLabel* l = nameLabel(left, parent, 2);
    auto* r = new QLabel(right, parent);
    l->setStyleSheet(style);
    r->setStyleSheet(style);
    r->setObjectName(rightName);
    row->addWidget(l, 1);
    // Top alignment keeps the amount level with the first line when the left text wraps onto its
    // second.
    row->addWidget(r, 0, Qt::AlignTop);
    return row;
}

} // namespace

// The pick handlers hold their own copies of the two vectors, so the caller's need not outlive
// this call. The add function is kept for later and must hold a callable, as an empty
// std::function throws when called.
AddBillingItemDialog::AddBillingItemDialog(const std::vector<ServiceChargeMasterDto>& tariff,
                                           const std::vector<LabTestMasterDto>& tests,
                                           std::function<void(HmsBillingLineItem)> add, QWidget* parent)
    : QDialog(parent), m_add(std::move(add))
{
    setObjectName(QStringLiteral("addBillingItemDialog"));
    setWindowTitle(QStringLiteral("Add Billing Item"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    resize(560, 480);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Add Billing Item"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    column->addWidget(heading);
    m_tabs = new QTabWidget(this);
    column->addWidget(m_tabs, 1);

    // Shared by the two pick lists. The line is handed over before accept(), so the caller has it
    // by the time the dialog closes.
    const auto addAndClose = [this](HmsBillingLineItem line) {
        m_add(std::move(line));
        accept();
    };

    // An empty tariff still gets its tab, with a note in place of the list, so the tabs keep the
    // same order and number whatever the data.
    if (tariff.empty()) {
        m_tabs->addTab(emptyNote(QStringLiteral("No service charges configured in Admin."), m_tabs), QStringLiteral("Services / Procedures"));
    } else {
        QListWidget* list = pickList(m_tabs, QStringLiteral("billingServices"));
        // Items go in following the vector's order and the list isn't sorted, so an item's row
        // equals its index in the vector. The handler below relies on this; sorting the list would
        // add the wrong service.
        for (const ServiceChargeMasterDto& s : tariff)
            list->addItem(s.serviceName + QStringLiteral("\n") + s.category + QStringLiteral(" • ") + s.serviceCode
                          + QStringLiteral("    ") + billMoney(s.basePrice));
        // Capturing tariff copies the whole vector, although the parameter is a reference, so the
        // lookup still works long after the constructor has returned.
        connect(list, &QListWidget::itemActivated, this, [tariff, list, addAndClose](QListWidgetItem* item) {
            const ServiceChargeMasterDto& s = tariff[size_t(list->row(item))];
            addAndClose({s.serviceName, s.category, s.basePrice, 1});
        });
        m_tabs->addTab(list, QStringLiteral("Services / Procedures"));
    }
    if (tests.empty()) {
        m_tabs->addTab(emptyNote(QStringLiteral("No lab tests configured."), m_tabs), QStringLiteral("Lab Tests"));
    } else {
        QListWidget* list = pickList(m_tabs, QStringLiteral("billingLabTests"));
        for (const LabTestMasterDto& t : tests)
            list->addItem(t.testName + QStringLiteral("\n") + t.category + QStringLiteral(" • ") + t.testCode + QStringLiteral("    ")
                          + billMoney(t.price));
        connect(list, &QListWidget::itemActivated, this, [tests, list, addAndClose](QListWidgetItem* item) {
            const LabTestMasterDto& t = tests[size_t(list->row(item))];
            // The category is fixed to "Lab"; the test's own category appears only in the text of
            // the list.
            addAndClose({t.testName, QStringLiteral("Lab"), t.price, 1});
        });
        m_tabs->addTab(list, QStringLiteral("Lab Tests"));
    }

    auto* custom = new QWidget(m_tabs);
    auto* form = new QVBoxLayout(custom);
    m_name = new QLineEdit(custom);
    m_name->setObjectName(QStringLiteral("billingCustomName"));
    m_name->setStyleSheet(hmsFieldStyle());
    m_price = new QLineEdit(custom);
    m_price->setObjectName(QStringLiteral("billingCustomPrice"));
    m_price->setStyleSheet(hmsFieldStyle());
    m_category = new QComboBox(custom);
    m_category->setObjectName(QStringLiteral("billingCustomCategory"));
    m_category->addItems(kCategories);
    m_category->setCurrentText(QStringLiteral("Procedure"));
    m_category->setStyleSheet(hmsFieldStyle());
    form->addWidget(new LabelledField(QStringLiteral("Item / Service Name *"), m_name, custom));
    form->addWidget(new LabelledField(QStringLiteral("Price (₹) *"), m_price, custom));
    form->addWidget(new LabelledField(QStringLiteral("Category"), m_category, custom));
    QPushButton* addButton = hmsPrimaryButton(QStringLiteral("Add to Invoice"), QStringLiteral("billingCustomAdd"), custom);
    addButton->setDefault(true);
    form->addWidget(addButton);
    form->addStretch(1);
    m_tabs->addTab(custom, QStringLiteral("Custom Item"));
    connect(addButton, &QPushButton::clicked, this, &AddBillingItemDialog::addCustom);
    connect(m_price, &QLineEdit::returnPressed, this, &AddBillingItemDialog::addCustom);

    QPushButton* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("billingAddCancel"), this);
    column->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reached from the button and from Enter in the price field. It closes the dialog only after
// handing a line over.
void AddBillingItemDialog::addCustom()
{
    const QString name = m_name->text().trimmed();
    // Where realFromText() gives no value the price becomes 0.0, so unreadable text is turned away
    // like a typed zero: !(0.0 > 0) is true. Written this way, the check also stops NaN, which
    // price <= 0 would let through.
    const double price = realFromText(m_price->text().trimmed().toStdString()).value_or(0.0);
    if (name.isEmpty() || !(price > 0))
        return; // nothing to add; the form stays as typed
    m_add({name, m_category->currentText(), price, 1});
    accept();
}

// The amounts are read from the bill once, while the labels are built, and the bill isn't kept. A
// bill changed later needs a new dialog to show its figures.
HmsPaymentDialog::HmsPaymentDialog(const QString& patientName, const HmsBill& bill, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hmsPaymentDialog"));
    setWindowTitle(QStringLiteral("Process Payment & Checkout"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("Process Payment & Checkout"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    column->addWidget(heading);
    column->addWidget(nameLabel(QStringLiteral("Patient: ") + patientName, this, 2));
    column->addLayout(pair(this, QStringLiteral("Total Bill:"), billMoney(bill.netTotal()), QStringLiteral("font-weight: 700;"),
                           QStringLiteral("paymentTotal")));
    if (bill.insuranceClaimAmount() > 0)
        column->addLayout(pair(this, QStringLiteral("Insurance Claim:"), billMoney(bill.insuranceClaimAmount())));
    column->addLayout(pair(this, QStringLiteral("Amount Payable Now:"), billMoney(bill.patientPayable()),
                           QStringLiteral("color: %1; font-weight: 700; font-size: 16px;").arg(AppColors::success.name()),
                           QStringLiteral("paymentPayable")));
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("paymentMode"));
    m_mode->addItems(kModes);
    m_mode->setStyleSheet(hmsFieldStyle());
    column->addWidget(new LabelledField(QStringLiteral("Payment Mode"), m_mode, this));
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("paymentReference"));
    m_reference->setStyleSheet(hmsFieldStyle());
    m_referenceField = new LabelledField(QStringLiteral("Transaction / UTR Reference"), m_reference, this);
    m_referenceField->hide();
    column->addWidget(m_referenceField);
    // Connected after the modes were added, so the selection of the first entry by addItems()
    // doesn't run it; hide() above sets the matching start state.
    connect(m_mode, &QComboBox::currentTextChanged, this, [this](const QString& mode) {
        // Cash and Insurance hide the field, but hiding doesn't clear it: a reference typed under
        // UPI is still returned by reference() after a switch to Cash.
        m_referenceField->setVisible(mode == QLatin1String("Card") || mode == QLatin1String("UPI") || mode == QLatin1String("Bank Transfer"));
        adjustSize();
    });

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("paymentCancel"), this);
    m_confirm = new SendButton(QStringLiteral("Confirm Payment"), QStringLiteral("paymentConfirm"), this, AppColors::success);
    m_confirm->setDefault(true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    column->addLayout(actions);
    setTabOrder(m_mode, m_reference);
    setTabOrder(m_reference, m_cancel);
    setTabOrder(m_cancel, m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, &HmsPaymentDialog::reject);
    // Confirming only emits the signal, and the dialog stays open until its owner closes it. The
    // flag drops further presses while a payment is under way, which relies on the owner having
    // called setProcessing(true).
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!m_processing)
            Q_EMIT confirmed();
    });
    m_mode->setFocus();
}

QString HmsPaymentDialog::mode() const { return m_mode->currentText(); }

// Taken whatever the mode, as typed.
QString HmsPaymentDialog::reference() const { return m_reference->text().trimmed(); }

// With true, Cancel is disabled, reject() does nothing and confirmed() isn't emitted again. With
// false all three work as before, so an owner whose payment failed has to call it to let the user
// retry or leave.
void HmsPaymentDialog::setProcessing(bool processing)
{
    m_processing = processing;
    m_confirm->setBusy(processing);
    m_cancel->setEnabled(!processing);
}

// Escape and the window's close button end here too, not just Cancel, so disabling that button
// alone would still let the user leave in mid-payment. accept() isn't guarded and remains the
// owner's way to close.
void HmsPaymentDialog::reject()
{
    if (!m_processing)
        QDialog::reject();
}

// The arguments are turned into label text here and not stored, so patient has to be valid only
// during the call. It may be null, which stands for a walk-in.
HmsReceiptDialog::HmsReceiptDialog(const QString& hospitalName, const HmsPatientDto* patient, const PatientInvoiceDto& invoice,
                                   const HmsPaymentDto& payment, const HmsBill& bill, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("hmsReceiptDialog"));
    setWindowTitle(QStringLiteral("Payment Receipt"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* outer = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* check = new QLabel(this);
    check->setPixmap(shellIconPixmap(QStringLiteral("check"), AppColors::success, 22));
    auto* title = new QLabel(QStringLiteral("Payment Receipt"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 17px;"));
    auto* number = new QLabel(payment.receiptNumber, this);
    number->setObjectName(QStringLiteral("receiptNumber"));
    number->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::textGrey.name()));
    titleRow->addWidget(check);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(number);
    outer->addLayout(titleRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    // The style names this object so that the rule doesn't reach the widgets inside.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("receiptBody"));
    body->setStyleSheet(QStringLiteral("#receiptBody { background: white; }"));
    auto* column = new QVBoxLayout(body);
    auto* hospital = new QLabel(hospitalName.toUpper(), body);
    hospital->setObjectName(QStringLiteral("receiptHospital"));
    hospital->setAlignment(Qt::AlignCenter);
    hospital->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 18px;").arg(AppColors::primary.name()));
    auto* tagline = new QLabel(QStringLiteral("Enterprise Healthcare & Pharmacy ERP"), body);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::textGrey.name()));
    column->addWidget(hospital);
    column->addWidget(tagline);
    column->addWidget(rule(body));
    const QString small = QStringLiteral("font-size: 12px;");
    // A null patient prints "Walk-in" and "N/A". A patient with an empty MRN keeps the name but
    // also gets "N/A". The null test comes first, so the MRN is read only when there is a patient.
    column->addLayout(pair(body, QStringLiteral("Patient: ") + (patient ? patient->fullName : QStringLiteral("Walk-in")),
                           QStringLiteral("MRN: ") + (patient && !patient->mrn.isEmpty() ? patient->mrn : QStringLiteral("N/A")),
                           QStringLiteral("font-weight: 700;")));
    column->addLayout(pair(body, QStringLiteral("Invoice: ") + invoice.invoiceNumber,
                           QStringLiteral("Date: ") + dateTime12h(Clock::now()),
                           small));
    column->addWidget(rule(body));
    column->addWidget(new QLabel(QStringLiteral("Items Billed:"), body));
    // A quantity of 2 for "X-Ray" reads "X-Ray (2x)", with the line's total, not its unit price,
    // at the right.
    for (const HmsBillingLineItem& line : bill.lines)
        column->addLayout(pair(body, QStringLiteral("%1 (%2x)").arg(line.name).arg(line.quantity), billMoney(line.total()), small));
    column->addWidget(rule(body));
    column->addLayout(pair(body, QStringLiteral("Subtotal:"), billMoney(bill.subtotal())));
    if (bill.discountAmount() > 0)
        column->addLayout(pair(body, QStringLiteral("Discount (%1%):").arg(appliedPercent(bill.discountPercent)),
                               QStringLiteral("- ") + billMoney(bill.discountAmount()),
                               QStringLiteral("color: %1;").arg(AppColors::error.name()), QStringLiteral("receiptDiscount")));
    column->addLayout(pair(body, QStringLiteral("Total Net Bill:"), billMoney(bill.netTotal()), QStringLiteral("font-weight: 700;")));
    auto* paid = new QFrame(body);
    // QLabel derives from QFrame, so this rule also matches labels inside the box and gives them
    // the same tint and rounded corners.
    paid->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 8px; }").arg(AppColors::primaryTint.name()));
    auto* paidRow = new QVBoxLayout(paid);
    // The amount comes from the payment, not from the bill, so it can differ from the net total
    // above it.
    paidRow->addLayout(pair(paid, QStringLiteral("Paid via %1:").arg(payment.paymentMode), billMoney(payment.amount),
                            QStringLiteral("color: %1; font-weight: 700; font-size: 15px;").arg(AppColors::success.name()),
                            QStringLiteral("receiptPaid")));
    column->addWidget(paid);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* print = hmsSecondaryButton(QStringLiteral("Print Receipt"), QStringLiteral("receiptPrint"), this);
    QPushButton* done = hmsPrimaryButton(QStringLiteral("Done & New Bill"), QStringLiteral("receiptDone"), this);
    done->setDefault(true);
    actions->addWidget(print);
    actions->addWidget(done);
    outer->addLayout(actions);
    connect(print, &QPushButton::clicked, this, &HmsReceiptDialog::printRequested);
    // The dialog is closed before doneRequested() goes out, so listeners don't run under a receipt
    // still showing. Leaving with Escape rejects the dialog and sends no doneRequested().
    connect(done, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT doneRequested();
    });
    resize(460, 620);
}

} // namespace kelvora
