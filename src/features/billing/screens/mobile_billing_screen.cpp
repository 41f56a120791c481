#include "features/billing/screens/mobile_billing_screen.h"

#include "core/container/provider_container.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/providers/customer_search_controller.h"
#include "features/billing/providers/mobile_medicine_search.h"
#include "features/billing/services/billing_service.h"
#include "features/billing/widgets/add_customer_dialog.h"
#include "features/billing/widgets/ad_hoc_item_popup.h"
#include "features/billing/widgets/backdate_picker.h"
#include "features/billing/widgets/billing_cart_item_widget.h"
#include "features/billing/widgets/billing_summary_widget.h"
#include "features/billing/widgets/credit_limit_dialog.h"
#include "features/billing/widgets/discard_changes_dialog.h"
#include "features/billing/widgets/floating_results_list.h"
#include "features/billing/widgets/plain_page.h"
#include "features/billing/widgets/pos_icons.h"
#include "features/billing/widgets/pos_fields.h"
#include "features/settings/providers/settings_provider.h"
#include "services/database_service.h"
#include "services/sync_service.h"

#include <QCoro/QCoroSignal>

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

const QString kRed = QStringLiteral("#DC2626");
const QString kGreen = QStringLiteral("#16A34A");
const QString kDark = QStringLiteral("#323232");

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

MobileBillingScreen::Deps depsFrom(ProviderContainer& scope)
{
    QPointer<ProviderContainer> container(&scope);
    std::optional<double> storeDefault;
    if (const auto& settings = scope.read(storeSettingsProvider).state().settings)
        storeDefault = settings->defaultDiscountPercent;
    return MobileBillingScreen::Deps{
        scope.read(billingProvider),
        scope.read(billingServiceProvider),
        scope.read(databaseServiceProvider),
        [container] { return container && container->read(showMasterDataProvider).state(); },
        [container]() -> QCoro::Task<void> {
            if (!container)
                throw std::runtime_error("signed out");
            co_await container->read(syncServiceProvider).forceInventorySync();
        },
        storeDefault,
        {},
        {}};
}

QLabel* smallLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #374151;"));
    return label;
}

QPushButton* squareButton(const QString& text, const QString& name, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setFixedSize(40, 40);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #0D9488; color: white; border-radius: 8px; "
                                         "font-size: 16px; font-weight: bold; } QPushButton:pressed { background: #0F766E; }"));
    return button;
}

QLineEdit* searchBox(const QString& name, const QString& hint, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(40);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #D1D5DB; border-radius: 8px; "
                                        "padding: 0 32px 0 4px; } QLineEdit:focus { border: 2px solid #0D9488; }"));
    return field;
}

// A small "…" at the right end of a field while its search runs.
QLabel* busyMark(QLineEdit* field)
{
    auto* mark = new QLabel(QStringLiteral("⟳"), field);
    mark->setObjectName(field->objectName() + QStringLiteral("Busy"));
    mark->setStyleSheet(QStringLiteral("color: #0D9488; font-weight: bold; background: transparent;"));
    mark->hide();
    return mark;
}

} // namespace

MobileBillingScreen::MobileBillingScreen(ProviderContainer& scope, json invoice, QWidget* parent)
    : MobileBillingScreen(depsFrom(scope), std::move(invoice), parent)
{
}

MobileBillingScreen::MobileBillingScreen(Deps deps, json invoice, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_invoice(std::move(invoice)), m_billing(&m_deps.billing)
{
    setObjectName(QStringLiteral("mobileBillingScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#mobileBillingScreen { background: #F3F4F6; }"));
    m_search = std::make_unique<MobileMedicineSearch>(
        MobileMedicineSearch::localSources(m_deps.database, m_deps.billing, m_deps.showMasterData));
    m_customers = std::make_unique<CustomerSearchController>(m_deps.service, m_deps.billing, m_deps.database);
    build();
    connect(&m_deps.billing, &StateNotifierBase::changed, this, &MobileBillingScreen::showState);
    connect(m_search.get(), &StateNotifierBase::changed, this, &MobileBillingScreen::showMedicineResults);
    connect(m_customers.get(), &StateNotifierBase::changed, this, &MobileBillingScreen::showCustomerResults);
    showState();
}

MobileBillingScreen::~MobileBillingScreen()
{
    if (!m_billing)
        return;
    disconnect(m_billing, nullptr, this, nullptr);
    m_billing->resetToNewInvoice();
}

void MobileBillingScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    column->addWidget(line);
    column->addWidget(buildCustomerBlock());

    // Medicine search
    auto* searchRow = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 6, 12, 6);
    m_searchField = searchBox(QStringLiteral("medicineSearchField"), QStringLiteral("Type medicine or scan..."), searchRow);
    m_searchField->installEventFilter(this);
    m_searchBusy = busyMark(m_searchField);
    searchLayout->addWidget(m_searchField, 1);
    m_searchField->addAction(posIcon(PosIcon::Search, QColor(0x6B, 0x72, 0x80)), QLineEdit::LeadingPosition);
    auto* sync = squareButton(QString(), QStringLiteral("syncButton"), QStringLiteral("Sync inventory"), searchRow);
    sync->setIcon(posIcon(PosIcon::Sync, Qt::white));
    sync->setIconSize(QSize(22, 22));
    searchLayout->addWidget(sync);
    column->addWidget(searchRow);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { m_search->onSearchChanged(text); });
    connect(sync, &QPushButton::clicked, this, [this] { syncNow(); });

    // Cart
    m_emptyCart = new QWidget(this);
    m_emptyCart->setObjectName(QStringLiteral("emptyCart"));
    auto* empty = new QVBoxLayout(m_emptyCart);
    auto* cartIcon = new QLabel(m_emptyCart);
    cartIcon->setPixmap(posIcon(PosIcon::Cart, QColor(0x9C, 0xA3, 0xAF), 72).pixmap(72, 72));
    auto* emptyTitle = new QLabel(QStringLiteral("Cart is empty"), m_emptyCart);
    emptyTitle->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #6B7280;"));
    empty->addStretch(1);
    for (QLabel* l : {cartIcon, emptyTitle}) {
        l->setAlignment(Qt::AlignCenter);
        empty->addWidget(l);
    }
    empty->addStretch(1);
    column->addWidget(m_emptyCart, 1);
    m_cartScroll = new QScrollArea(this);
    m_cartScroll->setObjectName(QStringLiteral("cartList"));
    m_cartScroll->setWidgetResizable(true);
    m_cartScroll->setFrameShape(QFrame::NoFrame);
    m_cartScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cartScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* cartBody = new QWidget(m_cartScroll);
    cartBody->setObjectName(QStringLiteral("cartBody"));
    cartBody->setStyleSheet(QStringLiteral("QWidget#cartBody { background: #F3F4F6; }"));
    m_cartList = new QVBoxLayout(cartBody);
    m_cartList->setContentsMargins(12, 4, 12, 8);
    m_cartList->addStretch(1);
    m_cartScroll->setWidget(cartBody);
    column->addWidget(m_cartScroll, 1);

    // Bottom bar
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomBar"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("QWidget#bottomBar { background: white; border-top: 1px solid #E5E7EB; }"));
    auto* bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(16, 10, 16, 10);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(0);
    m_totalItems = smallLabel(QString(), bottom);
    m_totalItems->setObjectName(QStringLiteral("totalItems"));
    m_grandTotal = new QLabel(bottom);
    m_grandTotal->setObjectName(QStringLiteral("bottomGrandTotal"));
    m_grandTotal->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #111827;"));
    totals->addWidget(m_totalItems);
    totals->addWidget(m_grandTotal);
    bar->addLayout(totals, 1);
    m_checkout = new QPushButton(QStringLiteral("Checkout"), bottom);
    m_checkout->setObjectName(QStringLiteral("openCheckoutButton"));
    m_checkout->setMinimumSize(140, 44);
    m_checkout->setStyleSheet(QStringLiteral(
        "QPushButton { background: #0D9488; color: white; font-weight: bold; font-size: 15px; border-radius: 8px; }"
        "QPushButton:disabled { background: #9CA3AF; }"));
    bar->addWidget(m_checkout);
    column->addWidget(bottom);
    connect(m_checkout, &QPushButton::clicked, this, &MobileBillingScreen::showCheckoutBottomSheet);

    // The two drop-downs float over the page.
    m_customerResults = new FloatingResultsList(QStringLiteral("customerResults"), this);
    m_medicineResults = new FloatingResultsList(QStringLiteral("medicineResults"), this);
    connect(m_customerResults, &FloatingResultsList::rowClicked, this, [this](int index) {
        const auto& results = m_customers->state().results;
        if (index >= 0 && index < int(results.size())) {
            m_customers->selectCustomer(results[index]);
            const QSignalBlocker block(m_customerField);
            m_customerField->clear();
        }
    });
    connect(m_medicineResults, &FloatingResultsList::rowClicked, this, [this](int index) {
        const auto& results = m_search->state().results;
        if (index >= 0 && index < int(results.size()))
            actOnRow(results[index]);
    });

    m_snack = new QLabel(this);
    m_snack->setObjectName(QStringLiteral("snackBar"));
    m_snack->setWordWrap(true);
    m_snack->hide();
}

QWidget* MobileBillingScreen::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QWidget#header { background: white; }"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(8, 6, 12, 6);
    rows->setSpacing(4);

    auto* top = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("←"), header);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(QStringLiteral("Back to Invoice"));
    back->setFixedSize(36, 36);
    back->setFocusPolicy(Qt::NoFocus);
    back->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 20px; color: #111827; }"));
    auto* icon = new QLabel(QStringLiteral("✎"), header);
    icon->setStyleSheet(QStringLiteral("color: #EA580C; font-size: 18px;"));
    auto* title = new QLabel(QStringLiteral("Edit Invoice"), header);
    title->setObjectName(QStringLiteral("screenTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #111827;"));
    m_date = smallLabel(QString(), header);
    m_date->setObjectName(QStringLiteral("invoiceDate"));
    auto* calendar = new QPushButton(header);
    calendar->setIcon(posIcon(PosIcon::Calendar, QColor(0x37, 0x41, 0x51)));
    calendar->setIconSize(QSize(22, 22));
    calendar->setObjectName(QStringLiteral("backdateButton"));
    calendar->setToolTip(QStringLiteral("Backdate Invoice"));
    calendar->setFixedSize(36, 36);
    calendar->setFocusPolicy(Qt::NoFocus);
    calendar->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    top->addWidget(back);
    top->addWidget(icon);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(m_date);
    top->addWidget(calendar);
    rows->addLayout(top);

    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(8, 0, 0, 0);
    m_invoiceNumber = new QLineEdit(header);
    m_invoiceNumber->setObjectName(QStringLiteral("invoiceNumberField"));
    m_invoiceNumber->setPlaceholderText(QStringLiteral("Invoice # (Auto)"));
    m_invoiceNumber->setToolTip(QStringLiteral("Invoice # (Auto)"));
    m_invoiceNumber->setMinimumHeight(34);
    modes->addWidget(m_invoiceNumber, 1);
    m_wholesale = new QCheckBox(QStringLiteral("Wholesale"), header);
    m_wholesale->setObjectName(QStringLiteral("wholesaleSwitch"));
    m_zeroGst = new QCheckBox(QStringLiteral("Zero GST"), header);
    m_zeroGst->setObjectName(QStringLiteral("zeroGstSwitch"));
    modes->addWidget(m_wholesale);
    modes->addWidget(m_zeroGst);
    rows->addLayout(modes);

    connect(back, &QPushButton::clicked, this, &MobileBillingScreen::handleBackFromEdit);
    connect(calendar, &QPushButton::clicked, this, [this] {
        QPointer<BillingNotifier> billing(&m_deps.billing);
        BackdatePicker::launch(m_deps.billing.state().invoiceDate.date(),
                               [billing](QDate day) {
                                   if (billing)
                                       billing->setInvoiceDate(day.startOfDay());
                               },
                               this);
    });
    connect(m_invoiceNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_deps.billing.setCustomInvoiceNumber(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    connect(m_wholesale, &QCheckBox::clicked, this, [this](bool on) { m_deps.billing.toggleWholesaleMode(on); });
    connect(m_zeroGst, &QCheckBox::clicked, this, [this](bool on) { m_deps.billing.toggleZeroGst(on); });
    return header;
}

QWidget* MobileBillingScreen::buildCustomerBlock()
{
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 8, 12, 0);

    m_customerSearchBlock = new QWidget(block);
    auto* searchRow = new QHBoxLayout(m_customerSearchBlock);
    searchRow->setContentsMargins(0, 0, 0, 0);
    m_customerField = searchBox(QStringLiteral("customerSearchField"), QStringLiteral("Search Customer..."),
                                m_customerSearchBlock);
    m_customerField->addAction(posIcon(PosIcon::PersonSearch, QColor(0x6B, 0x72, 0x80)), QLineEdit::LeadingPosition);
    m_customerField->installEventFilter(this);
    m_customerBusy = busyMark(m_customerField);
    searchRow->addWidget(m_customerField, 1);
    auto* add = squareButton(QStringLiteral("+"), QStringLiteral("addCustomerButton"), QStringLiteral("Add New Customer"),
                             m_customerSearchBlock);
    searchRow->addWidget(add);
    column->addWidget(m_customerSearchBlock);

    m_customerCard = new QWidget(block);
    m_customerCard->setObjectName(QStringLiteral("customerCard"));
    m_customerCard->setAttribute(Qt::WA_StyledBackground);
    m_customerCard->setStyleSheet(
        QStringLiteral("QWidget#customerCard { background: white; border: 1px solid #99F6E4; border-radius: 8px; }"));
    auto* card = new QHBoxLayout(m_customerCard);
    card->setContentsMargins(10, 6, 6, 6);
    auto* person = new QLabel(m_customerCard);
    person->setPixmap(posIcon(PosIcon::Person, QColor(0x0D, 0x94, 0x88)).pixmap(24, 24));
    card->addWidget(person);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    m_customerName = new QLabel(m_customerCard);
    m_customerName->setObjectName(QStringLiteral("customerName"));
    m_customerName->setStyleSheet(QStringLiteral("font-weight: bold; color: #111827;"));
    m_customerDetails = new QLabel(m_customerCard);
    m_customerDetails->setObjectName(QStringLiteral("customerDetails"));
    m_customerDetails->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 11px;"));
    m_customerDetails->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(m_customerName);
    text->addWidget(m_customerDetails);
    card->addLayout(text, 1);
    m_prescription = new QPushButton(m_customerCard);
    m_prescription->setObjectName(QStringLiteral("prescriptionButton"));
    m_prescription->setFixedSize(36, 36);
    m_prescription->setFocusPolicy(Qt::NoFocus);
    card->addWidget(m_prescription);
    auto* remove = new QPushButton(QStringLiteral("✕"), m_customerCard);
    remove->setObjectName(QStringLiteral("clearCustomerButton"));
    remove->setToolTip(QStringLiteral("Remove Customer"));
    remove->setFixedSize(36, 36);
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #DC2626; font-weight: bold; font-size: 16px; }"));
    card->addWidget(remove);
    column->addWidget(m_customerCard);

    connect(m_customerField, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_customers->onCustomerSearchChanged(t); });
    connect(add, &QPushButton::clicked, this, &MobileBillingScreen::showAddCustomerPopup);
    connect(m_prescription, &QPushButton::clicked, this, [this] { uploadPrescription(); });
    connect(remove, &QPushButton::clicked, this, [this] { m_deps.billing.clearCustomer(); });
    // Choosing a customer by a key: no credit warning on this screen; the field empties.
    m_customers->onSelected = [this](const CustomerCreditCheck&) {
        const QSignalBlocker block(m_customerField);
        m_customerField->clear();
    };
    return block;
}

void MobileBillingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    // The invoice loads once the first frame is up; the screen takes input meanwhile.
    QPointer<MobileBillingScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        [](QPointer<MobileBillingScreen> screen, QPointer<BillingNotifier> billing, json invoice,
           DatabaseService* database) -> QCoro::Task<void> {
            co_await billing->initializeFromInvoice(std::move(invoice), *database);
            // Gone while the invoice was loading: the load must not leave the edit behind.
            if (billing && !screen)
                billing->resetToNewInvoice();
        }(self, self->m_billing, self->m_invoice, &self->m_deps.database);
    });
}

void MobileBillingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showMedicineResults();
    showCustomerResults();
}

void MobileBillingScreen::showState()
{
    const BillingState& s = m_deps.billing.state();
    const QDate date = s.invoiceDate.date();
    m_date->setText(QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year()));
    // The number field starts afresh whenever another invoice is loaded.
    const QString key = QStringLiteral("invoice_num_") + s.editingInvoiceId.value_or(QStringLiteral("new"));
    if (key != m_invoiceNumberKey) {
        m_invoiceNumberKey = key;
        m_invoiceNumber->setText(s.customInvoiceNumber.value_or(QString()));
    }
    m_wholesale->setChecked(s.isWholesale);
    m_zeroGst->setChecked(s.isZeroGst);
    m_totalItems->setText(QStringLiteral("Total (%1 items)").arg(s.cart.size()));
    m_grandTotal->setText(rupees(s.grandTotal));
    m_checkout->setEnabled(!s.cart.empty());
    showCustomer();
    showCart();
    reportError();
}

void MobileBillingScreen::showCustomer()
{
    const BillingState& s = m_deps.billing.state();
    const bool chosen = s.selectedCustomer.has_value();
    m_customerSearchBlock->setVisible(!chosen);
    m_customerCard->setVisible(chosen);
    if (chosen) {
        const auto name = readOptString(*s.selectedCustomer, "name");
        m_customerName->setText(name && !name->isEmpty() ? *name : QStringLiteral("Unknown"));
        const QString details = customerDetailLine(*s.selectedCustomer);
        m_customerDetails->setText(details);
        m_customerDetails->setToolTip(details);
        m_customerDetails->setVisible(!details.isEmpty());
    }
    const bool attached = !s.prescriptionIds.isEmpty();
    m_prescription->setIcon(attached ? posIcon(PosIcon::Receipt, QColor(0x16, 0xA3, 0x4A))
                                     : posIcon(PosIcon::Upload, QColor(0x7C, 0x3A, 0xED)));
    m_prescription->setIconSize(QSize(22, 22));
    m_prescription->setToolTip(attached ? QStringLiteral("%1 Attached").arg(s.prescriptionIds.size())
                                        : QStringLiteral("Add Prescription"));
    m_prescription->setProperty("attached", attached);
    m_prescription->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    showCustomerResults();
}

void MobileBillingScreen::showCustomerResults()
{
    const CustomerSearchState& s = m_customers->state();
    m_customerBusy->setVisible(s.isSearching);
    m_customerBusy->move(m_customerField->width() - 24, (m_customerField->height() - m_customerBusy->sizeHint().height()) / 2);
    const bool shown = !m_deps.billing.state().selectedCustomer && !s.results.empty();
    if (!shown) {
        m_customerResults->hide();
        return;
    }
    QList<FloatingResultsList::Row> rows;
    for (const json& customer : s.results) {
        const auto name = readOptString(customer, "name");
        rows.push_back({name && !name->isEmpty() ? *name : QStringLiteral("Unknown"), {}, {}, customerDetailLine(customer)});
    }
    m_customerResults->setRows(rows);
    m_customerResults->place(m_customerField, 150);
    m_customerResults->show();
}

void MobileBillingScreen::showMedicineResults()
{
    const MobileMedicineSearchState& s = m_search->state();
    m_searchBusy->setVisible(s.isSearching);
    m_searchBusy->move(m_searchField->width() - 24, (m_searchField->height() - m_searchBusy->sizeHint().height()) / 2);
    if (!m_search->showsList()) {
        m_medicineResults->hide();
        return;
    }
    if (s.results.empty()) {
        m_medicineResults->setMessage(QStringLiteral("No results"));
    } else {
        QList<FloatingResultsList::Row> rows;
        for (const json& row : s.results) {
            FloatingResultsList::Row r{readString(row, "name"), {}, {}, mobile_pos::rowDetails(row)};
            if (mobile_pos::isMasterRow(row)) {
                r.tag = QStringLiteral("Add to Inv");
                r.tagStyle = QStringLiteral("background: #FFEDD5; color: #C2410C; border-radius: 4px; padding: 1px 6px; "
                                            "font-size: 10px; font-weight: bold;");
            } else {
                const json* price = jsonField(row, "sellingPrice");
                r.tag = rupees(price ? jsonDouble(*price) : 0);
                r.tagStyle = QStringLiteral("color: #16A34A; font-weight: bold;");
            }
            rows.push_back(r);
        }
        m_medicineResults->setRows(rows);
    }
    m_medicineResults->place(m_searchField, int(height() * 0.35));
    m_medicineResults->show();
}

void MobileBillingScreen::showCart()
{
    const BillingState& s = m_deps.billing.state();
    const int n = int(s.cart.size());
    m_emptyCart->setVisible(n == 0);
    m_cartScroll->setVisible(n != 0);

    QHash<QString, QPointer<BillingCartItemWidget>> kept;
    for (int i = 0; i < n; ++i) {
        const BillingItemDto& line = s.cart[i];
        QPointer<BillingCartItemWidget> view = m_lines.value(line.id);
        if (view) {
            view->setLine(line, n - i - 1);
        } else {
            view = new BillingCartItemWidget(m_deps.billing, line, n - i - 1, m_cartScroll->widget());
            connect(view, &BillingCartItemWidget::stockUpdateRequested, this,
                    [this](const QString& lineId) { updateLineStock(lineId); });
        }
        m_cartList->insertWidget(i, view);
        kept.insert(line.id, view);
    }
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        if (!kept.contains(it.key()) && it.value())
            it.value()->deleteLater();
    m_lines = kept;

    if (s.focusedItemId) {
        const QString id = *s.focusedItemId;
        QPointer<MobileBillingScreen> self(this);
        QTimer::singleShot(0, this, [self, id] {
            if (!self)
                return;
            if (auto view = self->m_lines.value(id))
                view->focusQuantity();
            if (self->m_deps.billing.state().focusedItemId == id)
                self->m_deps.billing.clearFocus();
        });
    }
}

void MobileBillingScreen::reportError()
{
    const std::optional<QString> error = m_deps.billing.state().error;
    if (error == m_lastError)
        return;
    m_lastError = error;
    if (!error)
        return;
    // A refused credit sale: the credit-limit dialog instead of the message. The state holder hands the
    // refusal over as a value; the older "CREDIT_LIMIT|name|limit|outstanding|unpaid" text is read too.
    std::optional<CreditLimitRefusal> refusal = m_deps.billing.state().creditLimitRefusal;
    if (!refusal && error->startsWith(QStringLiteral("CREDIT_LIMIT|"))) {
        const QStringList parts = error->split(QLatin1Char('|'));
        if (parts.size() >= 5)
            refusal = CreditLimitRefusal{parts[1], readNumber(parts[2]).value_or(0), readNumber(parts[3]).value_or(0), 0};
    }
    if (refusal || error->startsWith(QStringLiteral("CREDIT_LIMIT|"))) {
        if (refusal) {
            QPointer<BillingNotifier> billing(&m_deps.billing);
            CreditLimitDialog::launch(refusal->customerName, refusal->creditLimit, refusal->outstanding,
                                      [billing] {
                                          if (billing)
                                              billing->clearCustomer();
                                      },
                                      this);
        }
    } else {
        showSnack(*error, kRed, 2000);
    }
    QPointer<BillingNotifier> billing(&m_deps.billing);
    QTimer::singleShot(0, this, [billing] {
        if (billing)
            billing->clearError();
    });
}

void MobileBillingScreen::showSnack(const QString& text, const QString& background, int ms, int bottom)
{
    m_snack->setText(text);
    m_snack->setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: white; border-radius: 6px; padding: 12px; }")
                               .arg(background));
    const int w = std::max(0, width() - 32);
    m_snack->setFixedWidth(w);
    m_snack->adjustSize();
    m_snack->move(16, height() - m_snack->height() - bottom);
    m_snack->raise();
    m_snack->show();
    auto* timer = m_snack->findChild<QTimer*>();
    if (!timer) {
        timer = new QTimer(m_snack);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, m_snack, &QWidget::hide);
    }
    timer->start(ms);
}

bool MobileBillingScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) // key-down only: a held arrow moves once
        return QWidget::eventFilter(watched, event);
    if (watched == m_searchField) {
        const MobileMedicineSearch::Key outcome = m_search->handleKey(key->key());
        if (outcome == MobileMedicineSearch::Key::Act) {
            if (const auto row = m_search->selectedRow())
                actOnRow(*row);
            return true;
        }
        if (outcome == MobileMedicineSearch::Key::Consumed) {
            m_medicineResults->scrollToRow(m_search->state().selectedIndex);
            return true;
        }
    } else if (watched == m_customerField) {
        if (m_customers->handleKey(key->key(), true)) {
            m_customerResults->scrollToRow(m_customers->state().selectedIndex);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MobileBillingScreen::actOnRow(const json& row)
{
    if (mobile_pos::isMasterRow(row)) {
        QPointer<MobileBillingScreen> self(this);
        QTimer::singleShot(0, this, [self, row] {
            if (self)
                self->showAdHocItemPopup(row);
        });
        return;
    }
    addDrugToCart(row);
}

QCoro::Task<void> MobileBillingScreen::addDrugToCart(json row)
{
    QPointer<MobileBillingScreen> self(this);
    json chosen = std::move(row);
    if (!mobile_pos::canAddDirectly(chosen, m_deps.billing.state().cart)) {
        std::optional<json> saved = co_await quickStockUpdate(chosen);
        if (!self || !saved)
            co_return; // the field and the list stay as they were
        (*saved)["originalStock"] = jsonField(*saved, "stockQuantity") ? (*saved)["stockQuantity"] : json(0);
        chosen = std::move(*saved);
    }
    // Not awaited: the line shows when the cart has it.
    m_deps.billing.addMedicineToCart(chosen);
    if (!self)
        co_return;
    m_searchField->clear();
    m_search->clear();
    m_searchField->clearFocus();
}

QCoro::Task<std::optional<json>> MobileBillingScreen::quickStockUpdate(json medicine)
{
    if (m_deps.quickStockUpdate)
        co_return co_await m_deps.quickStockUpdate(this, std::move(medicine));
    QDialog* page = openPlainPage(QStringLiteral("Quick Stock Update"), this);
    co_await qCoro(page, &QDialog::finished);
    co_return std::nullopt;
}

QCoro::Task<void> MobileBillingScreen::updateLineStock(QString lineId)
{
    const BillingItemDto* line = m_deps.billing.state().line(lineId);
    if (!line)
        co_return;
    const BillingItemDto copy = *line;
    QPointer<MobileBillingScreen> self(this);
    QList<QVariantMap> rows;
    try {
        rows = co_await m_deps.database.searchInventory(copy.medicineName, 50);
    } catch (...) {
    }
    if (!self)
        co_return;
    const std::optional<json> saved = co_await quickStockUpdate(mobile_pos::stockUpdateMedicine(rows, copy));
    if (!self || !saved)
        co_return;
    if (const BillingItemDto* now = m_deps.billing.state().line(lineId)) {
        const json* stock = jsonField(*saved, "stockQuantity");
        m_deps.billing.updateItemMaxStock(now->medicineId, stock ? jsonDouble(*stock) : 0);
    }
}

void MobileBillingScreen::showAdHocItemPopup(const json& row)
{
    json item = row;
    const auto name = readOptString(row, "name");
    if (!name || name->isEmpty())
        item["name"] = ss(m_searchField->text());
    QPointer<MobileBillingScreen> self(this);
    AdHocItemPopup::launch(item,
                           AdHocItemPopup::Hooks{[self](const json& record) {
                                                     if (self)
                                                         self->addDrugToCart(record);
                                                 },
                                                 [self](const QString& typed) {
                                                     if (self)
                                                         self->showSnack(QStringLiteral("Navigating to Inventory Form for ") +
                                                                             typed + QStringLiteral("..."),
                                                                         kDark, 3000);
                                                 }},
                           this);
}

void MobileBillingScreen::showAddCustomerPopup()
{
    QPointer<MobileBillingScreen> self(this);
    AddCustomerDialog::launch(
        m_deps.service, m_deps.billing,
        [self](AddCustomerDialog::Outcome outcome, const QString& message) {
            if (!self)
                return;
            self->showSnack(message, outcome == AddCustomerDialog::Outcome::Created ? kGreen : kRed, 3000);
        },
        this);
}

QCoro::Task<void> MobileBillingScreen::uploadPrescription()
{
    QString path;
    if (m_deps.pickImageFile)
        path = m_deps.pickImageFile(this);
    else
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Choose prescription image"), QString(),
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp)"));
    if (path.isEmpty())
        co_return;
    QPointer<MobileBillingScreen> self(this);
    const bool attached = co_await m_customers->attachPrescription(path);
    if (self && attached)
        showSnack(QStringLiteral("Prescription attached ✓"), kGreen, 2000, 80);
}

QCoro::Task<void> MobileBillingScreen::syncNow()
{
    showSnack(QStringLiteral("Syncing..."), kDark, 2000);
    QPointer<MobileBillingScreen> self(this);
    std::optional<QString> failure;
    try {
        if (m_deps.syncInventory)
            co_await m_deps.syncInventory();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        showSnack(QStringLiteral("Sync failed: ") + *failure, kRed, 3000);
        co_return;
    }
    showSnack(QStringLiteral("Synced Successfully!"), kGreen, 2000);
    if (!m_searchField->text().isEmpty())
        m_search->onSearchChanged(m_searchField->text());
}

void MobileBillingScreen::showCheckoutBottomSheet()
{
    if (m_sheet)
        return;
    auto* sheet = new QDialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    sheet->setObjectName(QStringLiteral("checkoutSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(QStringLiteral("QDialog#checkoutSheet { background: white; border-top-left-radius: 16px; "
                                        "border-top-right-radius: 16px; border: 1px solid #E5E7EB; }"));
    sheet->setModal(true);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 8, 0, 0);
    auto* handle = new QFrame(sheet);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #D1D5DB; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    QPointer<MobileBillingScreen> self(this);
    QPointer<QDialog> sheetPtr(sheet);
    auto* summary = new BillingSummaryWidget(
        m_deps.billing,
        BillingSummaryWidget::Hooks{
            m_deps.storeDefaultDiscount,
            [self] {
                if (self && self->m_deps.syncInventory)
                    [](std::function<QCoro::Task<void>()> sync) -> QCoro::Task<void> {
                        try {
                            co_await sync();
                        } catch (...) {
                        }
                    }(self->m_deps.syncInventory);
            },
            [sheet](const json&) { openPlainPage(QStringLiteral("Invoice Details"), sheet); },
            [self, sheetPtr] {
                if (self)
                    self->showSnack(QStringLiteral("Invoice updated successfully!"), kGreen, 4000);
                if (sheetPtr)
                    sheetPtr->done(QDialog::Accepted);
            }},
        sheet);
    summary->setMinimumWidth(0);
    summary->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(summary, 1);

    const QRect area(mapToGlobal(QPoint(0, 0)), size());
    const int h = std::min(int(area.height() * 0.85), std::max(summary->sizeHint().height() + 24, 420));
    sheet->setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
    connect(sheet, &QDialog::finished, this, [self](int result) {
        if (self && result == QDialog::Accepted)
            self->finish(true);
    });
    m_sheet = sheet;
    sheet->open();
}

void MobileBillingScreen::handleBackFromEdit()
{
    if (m_deps.billing.state().cart.empty()) {
        finish(false);
        return;
    }
    QPointer<MobileBillingScreen> self(this);
    DiscardChangesDialog::launch(
        [self] {
            if (self)
                self->finish(false);
        },
        this);
}

void MobileBillingScreen::finish(bool saved)
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT pageClosed(saved);
    close();
}

} // namespace kelvora
