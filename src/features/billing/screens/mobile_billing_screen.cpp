#include "features/billing/screens/mobile_billing_screen.h"

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/exception_text.h"
#include "features/billing/logic/checkout_steps.h"
#include "features/billing/logic/invoice_edit_session.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/providers/mobile_medicine_search.h"
#include "features/billing/services/billing_service.h"
#include "features/billing/widgets/ad_hoc_item_popup.h"
#include "features/billing/widgets/backdate_picker.h"
#include "features/billing/widgets/cart_line_views.h"
#include "features/billing/widgets/checkout_sheet.h"
#include "features/billing/widgets/credit_limit_dialog.h"
#include "features/billing/widgets/discard_changes_dialog.h"
#include "features/billing/widgets/floating_results_list.h"
#include "features/billing/widgets/mobile_controls.h"
#include "features/billing/widgets/mobile_customer_block.h"
#include "features/billing/widgets/plain_page.h"
#include "features/billing/widgets/pos_fields.h"
#include "features/billing/widgets/pos_icons.h"
#include "features/settings/providers/settings_provider.h"
#include "services/database_service.h"
#include "features/sync/services/sync_service.h"

#include <QCoro/QCoroSignal>

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

using namespace mobile_ui;

namespace {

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

// The page's snack bar: 16 pixels above the window's foot.
void snack(QWidget* page, const QString& text, const QColor& background, int ms)
{
    AppNotification::snackBar(page, text, {.background = background, .duration = std::chrono::milliseconds(ms), .bottom = 16});
}

QLabel* smallLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #374151;"));
    return label;
}

} // namespace

MobileBillingScreen::MobileBillingScreen(ProviderContainer& scope, json invoice, QWidget* parent)
    : MobileBillingScreen(depsFrom(scope), std::move(invoice), parent)
{
}

MobileBillingScreen::MobileBillingScreen(Deps deps, json invoice, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)),
      m_edit(std::make_unique<InvoiceEditSession>(m_deps.billing, m_deps.database, std::move(invoice))),
      m_billing(&m_deps.billing)
{
    setObjectName(QStringLiteral("mobileBillingScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#mobileBillingScreen { background: #F3F4F6; }"));
    m_search = std::make_unique<MobileMedicineSearch>(
        MobileMedicineSearch::localSources(m_deps.database, m_deps.billing, m_deps.showMasterData));
    build();
    connect(&m_deps.billing, &StateNotifierBase::changed, this, &MobileBillingScreen::showState);
    connect(m_search.get(), &StateNotifierBase::changed, this, &MobileBillingScreen::showMedicineResults);
    showState();
}

MobileBillingScreen::~MobileBillingScreen()
{
    if (m_billing)
        disconnect(m_billing, nullptr, this, nullptr);
    m_edit->end();
}

QLineEdit* MobileBillingScreen::customerSearchField() const
{
    return m_customerBlock->field();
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
    m_customerBlock = new MobileCustomerBlock(
        MobileCustomerBlock::Deps{m_deps.billing, m_deps.service, m_deps.database, m_deps.pickImageFile}, this);
    column->addWidget(m_customerBlock);

    // Medicine search
    auto* searchRow = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 6, 12, 6);
    m_searchField = searchBox(QStringLiteral("medicineSearchField"), QStringLiteral("Type medicine or scan..."), searchRow);
    m_searchField->installEventFilter(this);
    m_searchBusy = BusyMark::inside(m_searchField);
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
    m_lines = std::make_unique<CartLineViews>(m_deps.billing, m_cartList, this,
                                              [this](const QString& lineId) { updateLineStock(lineId); });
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

    // The medicine drop-down floats over the page.
    m_medicineResults = new FloatingResultsList(QStringLiteral("medicineResults"), this);
    connect(m_medicineResults, &FloatingResultsList::rowClicked, this, [this](int index) {
        const auto& results = m_search->state().results;
        if (index >= 0 && index < int(results.size()))
            actOnRow(results[index]);
    });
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
    auto* back = new QPushButton(header);
    back->setIcon(posIcon(PosIcon::Back, QColor(0x11, 0x18, 0x27), 20));
    back->setIconSize(QSize(20, 20));
    back->setProperty("variant", QStringLiteral("icon"));
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(QStringLiteral("Back to Invoice"));
    keepFixedSize(back, QSize(36, 36));
    back->setFocusPolicy(Qt::NoFocus);
    auto* icon = new QLabel(header);
    icon->setPixmap(posIcon(PosIcon::Edit, QColor(0xEA, 0x58, 0x0C), 20).pixmap(20, 20));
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
    modes->addLayout(invoiceNumberBlock(m_invoiceNumber, header), 1);
    m_invoiceNumber->setMinimumHeight(34);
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

void MobileBillingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The invoice loads once the first frame is up; the screen takes input meanwhile.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_edit->loadSoon(this);
    }
}

void MobileBillingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showMedicineResults();
    m_customerBlock->showResults();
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
    m_customerBlock->showState();
    showCart();
    reportError();
}

void MobileBillingScreen::showMedicineResults()
{
    const MobileMedicineSearchState& s = m_search->state();
    m_searchBusy->setVisible(s.isSearching);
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
    const bool empty = m_deps.billing.state().cart.empty();
    m_emptyCart->setVisible(empty);
    m_cartScroll->setVisible(!empty);
    m_lines->show();
}

void MobileBillingScreen::reportError()
{
    const std::optional<QString> error = m_deps.billing.state().error;
    if (error == m_lastError)
        return;
    m_lastError = error;
    if (!error)
        return;
    // A refused credit sale: the credit-limit dialog instead of the message.
    if (const auto refusal = checkout::reportedCreditRefusal(m_deps.billing.state())) {
        QPointer<BillingNotifier> billing(&m_deps.billing);
        CreditLimitDialog::launch(refusal->customerName, refusal->creditLimit, refusal->outstanding,
                                  [billing] {
                                      if (billing)
                                          billing->clearCustomer();
                                  },
                                  this);
    } else if (!checkout::isCreditLimitText(*error)) {
        snack(this, *error, SnackColors::darkRed, 2000);
    }
    QPointer<BillingNotifier> billing(&m_deps.billing);
    QTimer::singleShot(0, this, [billing] {
        if (billing)
            billing->clearError();
    });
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
                                                         snack(self, QStringLiteral("Navigating to Inventory Form for ") + typed + QStringLiteral("..."),
                                                               SnackColors::dark, 3000);
                                                 }},
                           this);
}

QCoro::Task<void> MobileBillingScreen::syncNow()
{
    snack(this, QStringLiteral("Syncing..."), SnackColors::dark, 2000);
    QPointer<MobileBillingScreen> self(this);
    std::optional<QString> failure;
    try {
        if (m_deps.syncInventory)
            co_await m_deps.syncInventory();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        snack(this, QStringLiteral("Sync failed: ") + *failure, SnackColors::darkRed, 3000);
        co_return;
    }
    snack(this, QStringLiteral("Synced Successfully!"), SnackColors::darkGreen, 2000);
    if (!m_searchField->text().isEmpty())
        m_search->onSearchChanged(m_searchField->text());
}

void MobileBillingScreen::showCheckoutBottomSheet()
{
    if (m_sheet)
        return;
    QPointer<MobileBillingScreen> self(this);
    std::function<QCoro::Task<void>()> sync = m_deps.syncInventory;
    CheckoutSheet* sheet = CheckoutSheet::launch(
        m_deps.billing,
        BillingSummaryWidget::Hooks{
            m_deps.storeDefaultDiscount,
            [sync] { // a new sale: refresh the local inventory, not awaited, failures ignored
                if (!sync)
                    return;
                [](std::function<QCoro::Task<void>()> run) -> QCoro::Task<void> {
                    try {
                        co_await run();
                    } catch (...) {
                    }
                }(sync);
            },
            [self](const json&) {
                if (self && self->m_sheet)
                    openPlainPage(QStringLiteral("Invoice Details"), self->m_sheet);
            },
            [self] {
                if (self)
                    snack(self, QStringLiteral("Invoice updated successfully!"), SnackColors::darkGreen, 4000);
            }},
        this);
    connect(sheet, &QDialog::finished, this, [self](int result) {
        if (self && result == QDialog::Accepted)
            self->finish(true); // the edit was saved
    });
    m_sheet = sheet;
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
    m_edit->end();
    Q_EMIT pageClosed(saved);
    close();
}

} // namespace kelvora
