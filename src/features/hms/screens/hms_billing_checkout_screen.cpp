/*
 * Drives the hospital counter: it loads patients, active tariff entries and lab tests, lets the
 * cashier assemble a bill, and takes the payment. The constructor builds the widgets and then
 * starts loadCatalogue, which fills the patient box and puts a first consultation line on the
 * bill. Edits change m_bill and then run showBill, which redraws the table and the totals from it.
 * openPayment hands the bill to a dialog, whose confirmation runs executePayment: an invoice is
 * raised, a payment is recorded against it, and the receipt opens. The network and print steps are
 * coroutines that test a Guarded after each wait, because the screen may have gone meanwhile.
 */
#include "features/hms/screens/hms_billing_checkout_screen.h"

#include "core/theme/app_typography.h"
#include "core/theme/app_theme.h"

#include "core/calc_engine/helpers.h"
#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "core/widgets/app_notification.h"
#include "features/hms/screens/hms_billing_dialogs.h"
#include "features/hms/services/hms_receipt_pdf.h"
#include "features/hms/services/hms_replies.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "providers/session_service_provider.h"
#include "widgets/load_state_stack.h"
#include "widgets/elided_label.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The border is tied to the frame's object name, so it applies to the card and is not inherited by
// the labels and fields inside it. The name therefore serves both as the style's selector and as
// the handle for finding the widget.
QFrame* card(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 12px; }")
                             .arg(name, AppColors::border.name()));
    return frame;
}

// A typed amount: a decimal number, anything else 0.
double typedAmount(const QLineEdit* edit) { return realFromText(edit->text().trimmed().toStdString()).value_or(0.0); }

QLabel* figure(QWidget* parent, const QString& name, const QString& style = {})
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(style);
    return label;
}

// The fallback consultation line when the tariff holds no entry of category "Consultation".
HmsBillingLineItem consultationLine(const std::vector<ServiceChargeMasterDto>& tariff)
{
    // The first match in the tariff's order wins, and the category must match exactly, letter case
    // included. The line's key is left for the caller to assign.
    for (const ServiceChargeMasterDto& s : tariff)
        if (s.category == QLatin1String("Consultation"))
            return {s.serviceName, s.category, s.basePrice, 1};
    return {QStringLiteral("General Consultation"), QStringLiteral("Consultation"), 500.0, 1};
}

} // namespace

// Takes the service, the hospital's name and the system print dialog from the application's
// container. The other constructor accepts them directly, so the screen can also run with a
// different service or print function.
HmsBillingCheckoutScreen::HmsBillingCheckoutScreen(ProviderContainer& scope, QWidget* parent)
    : HmsBillingCheckoutScreen(scope.read(hmsServiceProvider), scope.read(sessionServiceProvider).pharmacyName(), printWithDialog,
                               parent)
{
}

HmsBillingCheckoutScreen::HmsBillingCheckoutScreen(HmsService& service, QString hospitalName, PrintReceipt print, QWidget* parent)
    : QWidget(parent), m_service(service), m_hospitalName(std::move(hospitalName)), m_print(std::move(print))
{
    setObjectName(QStringLiteral("hmsBillingCheckoutScreen"));
    // A name made only of spaces counts as missing too, so the receipt has a heading in either
    // case.
    if (m_hospitalName.trimmed().isEmpty())
        m_hospitalName = QStringLiteral("Hospital");
    // The widgets must exist before loading starts: loadCatalogue runs at once up to its first
    // wait, and it already switches m_body to its loading state.
    build();
    loadCatalogue();
}

// Ends the guards while the members still exist, so that a coroutine or dialog callback resuming
// later finds its guard false and leaves without touching them.
HmsBillingCheckoutScreen::~HmsBillingCheckoutScreen() { endGuards(this); }

// Creates the fixed widgets once and connects them. Whatever depends on the bill is left to
// showBill, which is why that call comes last, after each label and button it writes to has been
// made.
void HmsBillingCheckoutScreen::build()
{
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setStyleSheet(QStringLiteral("background: white; border-bottom: 1px solid %1;").arg(AppColors::border.name()));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 10, 20, 10);
    auto* title = new QLabel(QStringLiteral("Hospital POS Billing & Checkout"), bar);
    title->setStyleSheet(QStringLiteral("border: none; color: %1; font-size: 18px; font-weight: 700;").arg(AppColors::text.name()));
    QPushButton* addCharge = hmsSecondaryButton(QStringLiteral("＋ Add Charge"), QStringLiteral("checkoutAddCharge"), bar);
    barRow->addWidget(title);
    barRow->addStretch(1);
    barRow->addWidget(addCharge);
    column->addWidget(bar);
    connect(addCharge, &QPushButton::clicked, this, &HmsBillingCheckoutScreen::openAddItem);

    // The title bar sits outside this stack, so it stays in view while the body shows the loading
    // state, an error or the content.
    m_body = new LoadStateStack(QStringLiteral("checkout"), this);
    column->addWidget(m_body, 1);

    auto* ready = new QWidget(m_body);
    auto* readyRow = new QHBoxLayout(ready);
    readyRow->setContentsMargins(20, 16, 20, 16);
    readyRow->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(16);

    QFrame* patientCard = card(ready, QStringLiteral("checkoutPatientCard"));
    auto* patientColumn = new QVBoxLayout(patientCard);
    m_patientBox = new QComboBox(patientCard);
    fitNamesToBox(m_patientBox); // names from data
    m_patientBox->setObjectName(QStringLiteral("checkoutPatient"));
    m_patientBox->setStyleSheet(hmsFieldStyle());
    patientColumn->addWidget(new LabelledField(QStringLiteral("Select Patient for Billing"), m_patientBox, patientCard));
    left->addWidget(patientCard);
    // The first entry is the walk-in, billed under no patient; the patients follow in the server's order.
    connect(m_patientBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Box index and patient index differ by one because of the walk-in: index 3 selects
        // m_patients[2]. Index 0, and the -1 of a box without a selection, leave no patient.
        if (index >= 1 && size_t(index) <= m_patients.size())
            m_patient = m_patients[size_t(index - 1)];
        else
            m_patient.reset();
        showBill();
    });

    QFrame* itemsCard = card(ready, QStringLiteral("checkoutItemsCard"));
    auto* itemsColumn = new QVBoxLayout(itemsCard);
    auto* itemsHead = new QHBoxLayout;
    m_itemsHeading = new QLabel(itemsCard);
    m_itemsHeading->setObjectName(QStringLiteral("checkoutItemsHeading"));
    m_itemsHeading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    QPushButton* addItem = hmsPrimaryButton(QStringLiteral("Add Item"), QStringLiteral("checkoutAddItem"), itemsCard);
    itemsHead->addWidget(m_itemsHeading);
    itemsHead->addStretch(1);
    itemsHead->addWidget(addItem);
    itemsColumn->addLayout(itemsHead);
    connect(addItem, &QPushButton::clicked, this, &HmsBillingCheckoutScreen::openAddItem);
    // The order of the pages matters: showBill picks page 0, the hint, for a bill without lines
    // and page 1, the table, otherwise.
    m_itemsStack = new QStackedWidget(itemsCard);
    auto* empty = new QLabel(QStringLiteral("No items in invoice. Click \"Add Item\" to add services or tests."), m_itemsStack);
    empty->setObjectName(QStringLiteral("checkoutEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textGrey.name()));
    m_itemsStack->addWidget(empty);
    m_table = new QTableWidget(0, 6, m_itemsStack);
    m_table->setObjectName(QStringLiteral("checkoutItems"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Item / Service"), QStringLiteral("Type"), QStringLiteral("Price"),
                                        QStringLiteral("Qty"), QStringLiteral("Total"), QStringLiteral("Action")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    // In a small window the name's column is the one that gives way to the others: a name takes a
    // second line there rather than being cut, and its row grows to hold it (never below the height a
    // row has with the quantity's buttons).
    m_table->setWordWrap(true);
    m_table->verticalHeader()->setMinimumSectionSize(m_table->verticalHeader()->defaultSectionSize());
    connect(
        m_table->horizontalHeader(), &QHeaderView::sectionResized, m_table,
        [this](int column) {
            if (column == 0)
                m_table->resizeRowsToContents();
        },
        Qt::QueuedConnection); // once the table has laid out its columns at the new width

    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_itemsStack->addWidget(m_table);
    itemsColumn->addWidget(m_itemsStack, 1);
    left->addWidget(itemsCard, 1);
    readyRow->addLayout(left, 7);

    QFrame* summary = card(ready, QStringLiteral("checkoutSummaryCard"));
    auto* sum = new QVBoxLayout(summary);
    sum->setSpacing(10);
    auto* sumTitle = new QLabel(QStringLiteral("Billing Summary"), summary);
    sumTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    sum->addWidget(sumTitle);
    // Puts a caption on the left and the value widget on the right, moving the value into the new
    // line. It returns the line so that a caller can show or hide caption and value together, as
    // is done for the insurance claim.
    const auto row = [&](const QString& caption, QWidget* value, const QString& style = {}) {
        auto* line = new QWidget(summary);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(caption, line);
        label->setStyleSheet(style);
        h->addWidget(label);
        h->addStretch(1);
        value->setParent(line);
        h->addWidget(value);
        sum->addWidget(line);
        return line;
    };
    m_gross = figure(summary, QStringLiteral("checkoutGross"));
    row(QStringLiteral("Gross Total:"), m_gross);
    m_discount = new QLineEdit(summary);
    m_discount->setObjectName(QStringLiteral("checkoutDiscount"));
    m_discount->setFixedWidth(80);
    m_discount->setAlignment(Qt::AlignRight);
    m_discount->setStyleSheet(hmsFieldStyle());
    row(QStringLiteral("Discount (%):"), m_discount);
    m_net = figure(summary, QStringLiteral("checkoutNet"), QStringLiteral("font-weight: 700;"));
    row(QStringLiteral("Net Invoice:"), m_net, QStringLiteral("font-weight: 700;"));
    auto* insuranceHead = new QLabel(QStringLiteral("Insurance / TPA Co-Pay:"), summary);
    insuranceHead->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 6px;"));
    sum->addWidget(insuranceHead);
    m_coverage = new QLineEdit(summary);
    m_coverage->setObjectName(QStringLiteral("checkoutCoverage"));
    m_coverage->setStyleSheet(hmsFieldStyle());
    sum->addWidget(new LabelledField(QStringLiteral("Insurance Policy Coverage (₹)"), m_coverage, summary));
    m_claim = figure(summary, QStringLiteral("checkoutClaim"));
    m_claimRow = row(QStringLiteral("Insurance Claim:"), m_claim);
    auto* payableBox = new QFrame(summary);
    payableBox->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 10px; }").arg(AppColors::primaryTint.name()));
    auto* payableRow = new QHBoxLayout(payableBox);
    auto* payableLabel = new QLabel(QStringLiteral("Payable Now:"), payableBox);
    payableLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_payable = figure(payableBox, QStringLiteral("checkoutPayable"),
                       QStringLiteral("color: %1; font-size: 22px; font-weight: 700;").arg(AppColors::success.name()));
    payableRow->addWidget(payableLabel);
    payableRow->addStretch(1);
    payableRow->addWidget(m_payable);
    sum->addWidget(payableBox);
    sum->addStretch(1);
    m_checkout = hmsPrimaryButton(QStringLiteral("Checkout & Pay"), QStringLiteral("checkoutPay"), summary);
    sum->addWidget(m_checkout);
    readyRow->addWidget(summary, 3);
    m_body->setContent(ready);

    // textEdited reports typing but not setText, so correcting the field inside this handler does
    // not call it again. An emptied field counts as 0 percent and stays empty, so the cashier can
    // type a new number.
    connect(m_discount, &QLineEdit::textEdited, this, [this](const QString&) {
        const double typed = typedAmount(m_discount);
        const double kept = m_bill.setDiscountPercent(typed);
        // A percent outside 0 to 100 is shown as the bill takes it.
        if (kept != typed && !m_discount->text().trimmed().isEmpty())
            m_discount->setText(QString::number(kept));
        showBill();
    });
    // The coverage is taken as typed, without the correction the discount gets. Text that is not a
    // number counts as 0, which also hides the claim row.
    connect(m_coverage, &QLineEdit::textEdited, this, [this](const QString&) {
        m_bill.coverage = typedAmount(m_coverage);
        showBill();
    });
    connect(m_checkout, &QPushButton::clicked, this, &HmsBillingCheckoutScreen::openPayment);
    showBill();
}

// Loads the three lists in turn and stores them only once all have arrived and been read, so a
// failure shows the error in place of the content and leaves the members as they were.
QCoro::Task<void> HmsBillingCheckoutScreen::loadCatalogue()
{
    m_loading = true;
    m_body->showLoading();
    const Guarded<HmsBillingCheckoutScreen> self(this);
    // The text doubles as the stop flag: each later step runs only while it is still empty.
    QString failure;
    // One request after the other, each awaited on its own statement.
    Result<std::vector<HmsPatientDto>> patients = co_await m_service.getPatients();
    if (!self)
        co_return;
    // This and the next result start as placeholder failures because they are needed outside the
    // branches that fill them.
    Result<std::vector<ServiceChargeMasterDto>> tariff = Failure(QString());
    Result<json> tests = Failure(QString());
    if (patients.isFailure()) {
        failure = patients.failure().message;
    } else {
        tariff = co_await m_service.getServiceCharges();
        if (!self)
            co_return;
        if (tariff.isFailure())
            failure = tariff.failure().message;
    }
    if (failure.isEmpty()) {
        tests = co_await m_service.getLabTests();
        if (!self)
            co_return;
        if (tests.isFailure())
            failure = tests.failure().message;
    }
    std::vector<LabTestMasterDto> labTests;
    if (failure.isEmpty()) {
        // The lab tests arrive as raw JSON, unlike the two typed lists before them. A missing list
        // or an unreadable element throws here and ends up on the same error page as a failed
        // request.
        try {
            const json* list = jsonField(tests.data(), "data");
            if (!list || !list->is_array())
                throw std::runtime_error("the lab test reply holds no data list");
            labTests = hms::readElements<LabTestMasterDto>(*list);
        } catch (const std::exception& e) {
            failure = hms::exceptionText(QString::fromUtf8(e.what()));
        }
    }
    m_loading = false;
    if (!failure.isEmpty()) {
        m_body->showError(QStringLiteral("Failed to load billing catalog: ") + failure);
        co_return;
    }
    m_patients = patients.data();
    // A tariff entry switched off is not for billing: only active ones are offered.
    m_tariff.clear();
    for (const ServiceChargeMasterDto& s : tariff.data())
        if (s.isActive)
            m_tariff.push_back(s);
    m_labTests = std::move(labTests);
    // Adding the first entry to an empty box selects it and would run the patient handler for each
    // such change. Signals stay off until the box is full, and the selection is then made on
    // purpose.
    m_patientBox->blockSignals(true);
    m_patientBox->addItem(QStringLiteral("Walk-in (no patient record)"));
    for (const HmsPatientDto& p : m_patients)
        m_patientBox->addItem(p.fullName + QStringLiteral(" • MRN: ") + p.mrn + QStringLiteral(" • Ph: ")
                              + (p.phoneNumber && !p.phoneNumber->isEmpty() ? *p.phoneNumber : QStringLiteral("N/A")));
    m_patientBox->blockSignals(false);
    if (!m_patients.empty()) {
        m_patient = m_patients.front();
        // With signals on again, this runs the patient handler, which sets the same patient once
        // more and redraws the bill. Without patients, index 0 is already current and m_patient
        // stays empty, which means a walk-in.
        m_patientBox->setCurrentIndex(1);
    } else {
        m_patientBox->setCurrentIndex(0);
    }
    // The search runs over m_tariff, which by now holds active entries alone, so a consultation
    // that is switched off is not put on the bill; the built-in line at 500 takes its place.
    HmsBillingLineItem consultation = consultationLine(m_tariff);
    consultation.key = ++m_lastLineKey;
    m_bill.lines.push_back(std::move(consultation));
    m_body->showContent();
    showBill();
}

// Adds the line as its own row, even when the same service is already on the bill; nothing is
// merged. The key comes from a counter that only goes up, so a removed line's key is not given out
// again and a late click cannot hit a newer line.
void HmsBillingCheckoutScreen::addLine(HmsBillingLineItem line)
{
    line.key = ++m_lastLineKey;
    m_bill.lines.push_back(std::move(line));
    showBill();
}

// The dialog hands back a finished line through the callback, which goes through addLine to get
// its key. The guard covers a callback that arrives after the screen has gone.
void HmsBillingCheckoutScreen::openAddItem()
{
    auto* dialog = new AddBillingItemDialog(m_tariff, m_labTests,
                                            [this, self = Guarded<HmsBillingCheckoutScreen>(this)](HmsBillingLineItem line) {
                                                if (self)
                                                    addLine(std::move(line));
                                            },
                                            this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Returns null when the line has been removed meanwhile. The pointer leads into the vector and is
// valid only until lines are added or erased, so use it at once and do not keep it.
HmsBillingLineItem* HmsBillingCheckoutScreen::lineWithKey(int key)
{
    const auto at = std::find_if(m_bill.lines.begin(), m_bill.lines.end(),
                                 [key](const HmsBillingLineItem& l) { return l.key == key; });
    return at == m_bill.lines.end() ? nullptr : &*at;
}

// Redraws everything that depends on m_bill, creating the row items and cell widgets anew each
// time. Call it after a change to the bill, the patient or m_processing; since it replaces the row
// buttons, their click handlers must not call it directly.
void HmsBillingCheckoutScreen::showBill()
{
    m_itemsHeading->setText(QStringLiteral("Invoice Items (%1)").arg(m_bill.lines.size()));
    m_itemsStack->setCurrentIndex(m_bill.lines.empty() ? 0 : 1);
    // Shrinking the count drops the surplus rows; the rows that remain have their items and
    // widgets replaced below.
    m_table->setRowCount(int(m_bill.lines.size()));
    for (int r = 0; r < int(m_bill.lines.size()); ++r) {
        const HmsBillingLineItem& line = m_bill.lines[size_t(r)];
        auto* name = new QTableWidgetItem(line.name);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        m_table->setItem(r, 0, name);
        m_table->setItem(r, 1, new QTableWidgetItem(line.category));
        m_table->setItem(r, 2, new QTableWidgetItem(billMoney(line.unitPrice)));
        auto* qty = new QWidget;
        auto* qtyRow = new QHBoxLayout(qty);
        qtyRow->setContentsMargins(2, 0, 2, 0);
        auto* minus = new QPushButton(QStringLiteral("−"), qty);
        // Object names carry the row number, so they shift when a line above is removed. The
        // handlers use the line's key instead, which stays with the line.
        minus->setObjectName(QStringLiteral("checkoutMinus_%1").arg(r));
        // The quantity stops at 1; taking a line off the bill is the delete button's job.
        minus->setEnabled(line.quantity > 1);
        auto* count = new QLabel(QString::number(line.quantity), qty);
        auto* plus = new QPushButton(QStringLiteral("+"), qty);
        plus->setObjectName(QStringLiteral("checkoutPlus_%1").arg(r));
        for (QPushButton* b : {minus, plus}) {
            b->setProperty("variant", QStringLiteral("stepper")); // a small square, not a filled button's padding
            b->setFixedSize(26, 26);
        }
        qtyRow->addWidget(minus);
        qtyRow->addWidget(count);
        qtyRow->addWidget(plus);
        m_table->setCellWidget(r, 3, qty);
        auto* total = new QTableWidgetItem(billMoney(line.total()));
        total->setFont(bold);
        m_table->setItem(r, 4, total);
        auto* remove = new QPushButton;
        remove->setObjectName(QStringLiteral("checkoutRemove_%1").arg(r));
        remove->setIcon(shellIcon(QStringLiteral("delete"), AppColors::error, 18));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAccessibleName(remove->toolTip());
        remove->setProperty("variant", QStringLiteral("icon"));
        remove->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(AppColors::error.name()));
        m_table->setCellWidget(r, 5, remove);
        // Each control works on the line it stands beside, found again by its key when clicked (a second
        // click may come before the table is laid out again, which happens after the click).
        connect(minus, &QPushButton::clicked, this, [this, key = line.key] {
            // The quantity is tested again although the button is disabled at 1, because a second
            // click can come before the redraw. From 2, the first click leaves 1 and the second
            // changes nothing.
            if (HmsBillingLineItem* at = lineWithKey(key); at && at->quantity > 1)
                --at->quantity;
            // Queued because showBill replaces this row's widgets, including the button whose
            // click is still being handled.
            QMetaObject::invokeMethod(this, &HmsBillingCheckoutScreen::showBill, Qt::QueuedConnection);
        });
        connect(plus, &QPushButton::clicked, this, [this, key = line.key] {
            if (HmsBillingLineItem* at = lineWithKey(key))
                ++at->quantity;
            QMetaObject::invokeMethod(this, &HmsBillingCheckoutScreen::showBill, Qt::QueuedConnection);
        });
        connect(remove, &QPushButton::clicked, this, [this, key = line.key] {
            // Erasing by key does nothing when the line is already gone, so a double click removes
            // one line and not the one that moved up into its place.
            std::erase_if(m_bill.lines, [key](const HmsBillingLineItem& l) { return l.key == key; });
            QMetaObject::invokeMethod(this, &HmsBillingCheckoutScreen::showBill, Qt::QueuedConnection);
        });
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Row heights come after the column widths, since the width of the name's column decides where
    // a name wraps.
    m_table->resizeRowsToContents();
    m_gross->setText(billMoney(m_bill.subtotal()));
    m_net->setText(billMoney(m_bill.netTotal()));
    m_claimRow->setVisible(m_bill.coverage > 0);
    m_claim->setText(billMoney(m_bill.insuranceClaimAmount()));
    m_payable->setText(billMoney(m_bill.patientPayable()));
    // Without a patient chosen the bill is a walk-in's.
    m_checkout->setEnabled(!m_bill.lines.empty() && !m_processing);
}

// Checks for an empty bill itself because it is public and can be called without the button. The
// dialog reports a confirmation through a signal and stays open while executePayment works, so it
// can be confirmed again after a failure.
void HmsBillingCheckoutScreen::openPayment()
{
    if (m_bill.lines.empty())
        return;
    auto* dialog = new HmsPaymentDialog(m_patient ? m_patient->fullName : QStringLiteral("Walk-in"), m_bill, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &HmsPaymentDialog::confirmed, this, [this, dialog] { executePayment(dialog); });
    dialog->open();
}

// Works in two steps, raising or reusing the invoice and then collecting the payment. A failure in
// either leaves the bill and the dialog in place for another try; success closes the dialog and
// opens the receipt.
QCoro::Task<void> HmsBillingCheckoutScreen::executePayment(HmsPaymentDialog* dialogPointer)
{
    // The dialog deletes itself when closed, which can happen during a wait. This pointer then
    // turns null, so it is tested again before each later use.
    const QPointer<HmsPaymentDialog> dialog(dialogPointer);
    const Guarded<HmsBillingCheckoutScreen> self(this);
    const QString mode = dialog->mode();
    const QString reference = dialog->reference();
    // Copies of the bill and the patient are taken before the first wait, so the invoice, the
    // payment and the receipt agree even if the screen's own values change in between.
    const HmsBill bill = m_bill;
    const std::optional<HmsPatientDto> patient = m_patient;
    // A walk-in is billed under the all-zero id.
    const QString patientId = patient ? patient->id : hms::kNoId;
    m_processing = true;
    dialog->setProcessing(true);

    // The invoice already raised for this very bill and patient is paid again instead of raising another.
    std::optional<PatientInvoiceDto> invoice;
    // Both the bill and the patient id must match. If a line is changed after a failed payment, or
    // a patient is chosen for what was a walk-in, a new invoice is raised.
    if (m_unpaidInvoice && m_unpaidInvoice->first == bill && m_unpaidPatientId == patientId)
        invoice = m_unpaidInvoice->second;
    QString failure;
    if (!invoice) {
        GenerateInvoiceRequest request;
        request.patientId = patientId;
        // What the receipt shows, to the paisa (12.5 % off ₹333 is ₹291.38, not 291.375).
        request.totalAmount = roundTo2(bill.netTotal());
        request.coverageLimit = bill.coverage;
        request.coPayPercentage = 100.0;
        const Result<PatientInvoiceDto> raised = co_await m_service.generateInvoice(request);
        if (!self)
            co_return;
        if (raised.isFailure()) {
            failure = raised.failure().message;
        } else {
            invoice = raised.data();
            // Remembered before the payment is tried. If the payment then fails, confirming the
            // same bill again skips generateInvoice and goes straight to collectPayment with this
            // invoice.
            m_unpaidInvoice = std::make_pair(bill, *invoice);
            m_unpaidPatientId = patientId;
        }
    }
    std::optional<HmsPaymentDto> payment;
    if (invoice) {
        json body = json::object();
        body["patientInvoiceId"] = ss(invoice->id);
        body["patientId"] = ss(patientId);
        // The invoice carries the net total, while the payment is for the patient's own part of
        // it, rounded to two decimals in the same way.
        body["amount"] = roundTo2(bill.patientPayable());
        body["paymentMode"] = ss(mode);
        // An empty reference is sent as JSON null, so the key is present either way.
        body["transactionReference"] = reference.isEmpty() ? json() : json(ss(reference));
        const Result<HmsPaymentDto> paid = co_await m_service.collectPayment(body);
        if (!self)
            co_return;
        if (paid.isFailure())
            failure = paid.failure().message;
        else
            payment = paid.data();
    }
    // Cleared before both ways out, because the showBill that follows reads it to switch the
    // checkout button on again.
    m_processing = false;
    // No payment covers both cases, an invoice that was not raised and a payment that was refused;
    // failure holds the text of whichever happened.
    if (!payment) {
        if (dialog) {
            dialog->setProcessing(false);
            AppNotification::show(dialog, hms::withoutExceptionPrefix(failure), AppNotificationType::Error,
                                  {.title = QStringLiteral("Payment Failed")});
        }
        showBill();
        co_return;
    }
    // The invoice is settled and must be forgotten, or a later bill with the same content and
    // patient would be paid against it again.
    m_unpaidInvoice.reset();
    if (dialog) {
        dialog->setProcessing(false);
        dialog->accept();
    }
    showBill();
    auto* receipt = new HmsReceiptDialog(m_hospitalName, patient ? &*patient : nullptr, *invoice, *payment, bill, this);
    receipt->setAttribute(Qt::WA_DeleteOnClose);
    // The print handler keeps its own copy of the receipt's content, so printing does not depend
    // on the bill, which is emptied when the receipt closes. The print time is left blank here and
    // set at each print.
    HmsReceipt content{m_hospitalName, patient, *invoice, *payment, bill, {}};
    connect(receipt, &HmsReceiptDialog::printRequested, this, [this, receipt, content] { printReceipt(receipt, content); });
    // The bill is paid: however the receipt is closed ("Done & New Bill", Esc, the window's close), the
    // next bill starts empty, so a second "Checkout & Pay" cannot charge the same services again. The
    // patient and the coverage stay.
    connect(receipt, &QDialog::finished, this, [this] {
        m_bill.lines.clear();
        // Clearing the field does not raise textEdited, so the bill's percent has to be reset
        // separately.
        m_bill.discountPercent = 0;
        m_discount->clear();
        showBill();
    });
    receipt->open();
}

// Both parameters are taken by value, so they live on in the coroutine while the print dialog is
// open, even if the receipt is closed. Each call works on a fresh copy and stamps it with its own
// time, so a second print shows a later one.
QCoro::Task<void> HmsBillingCheckoutScreen::printReceipt(QPointer<HmsReceiptDialog> receipt, HmsReceipt content)
{
    const Guarded<HmsBillingCheckoutScreen> self(this);
    content.printedAt = Clock::now();
    // Built on its own line because content is moved away in the call below, and its receipt
    // number could no longer be read there.
    const QString job = QStringLiteral("Receipt ") + content.payment.receiptNumber;
    QWidget* over = receipt ? static_cast<QWidget*>(receipt) : this;
    // The system print dialog over the receipt's pages, as every document is printed.
    const Result<SystemPrint> printed = co_await m_print(over, hmsReceiptDocument(std::move(content)), job);
    if (!self)
        co_return;
    // Chosen again after the wait: if the receipt was closed meanwhile, the message appears over
    // the screen instead.
    QWidget* context = receipt ? static_cast<QWidget*>(receipt) : this;
    if (printed.isFailure())
        AppNotification::show(context, printed.failure().message, AppNotificationType::Error, {.title = QStringLiteral("Print Failed")});
    else if (printed.data() == SystemPrint::Printed)
        AppNotification::show(context, QStringLiteral("Receipt sent to default hospital receipt printer."), AppNotificationType::Success,
                              {.title = QStringLiteral("Print Job Sent")});
}

} // namespace kelvora
