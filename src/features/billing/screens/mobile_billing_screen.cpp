/*
 * Runs the compact billing page as a loop between the medicine search, the shared billing state
 * and the widgets. Typing feeds the search, whose change signal redraws the floating result list;
 * a key press or a click on a row ends in actOnRow, which either opens the ad hoc popup or starts
 * addChosenRow. Cart totals are read back from the billing state in showState. Work that waits
 * (stock update, sync, checkout callbacks) holds a Guarded pointer and tests it before touching
 * the page again, because the page may be closed meanwhile.
 */
#include "features/billing/screens/mobile_billing_screen.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/exception_text.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/providers/mobile_medicine_search.h"
#include "services/billing_service.h"
#include "features/billing/widgets/checkout_sheet.h"
#include "widgets/floating_results_list.h"
#include "features/billing/widgets/mobile_controls.h"
#include "features/billing/widgets/mobile_customer_block.h"
#include "features/billing/widgets/plain_page.h"
#include "features/billing/widgets/pos_fields.h"
#include "widgets/pos_icons.h"
#include "features/settings/providers/settings_provider.h"
#include "services/database_service.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QCoro/QCoroSignal>

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

using namespace mobile_ui;

namespace {

// Reads the store's default discount once, when the page opens; it stays empty while the settings
// state holds no settings.
MobileBillingScreen::Deps depsFrom(ProviderContainer& scope)
{
    std::optional<double> storeDefault;
    if (const auto& settings = scope.read(storeSettingsProvider).state().settings)
        storeDefault = settings->defaultDiscountPercent;
    // Filled by position, so the order must match the struct: the inner braces are the Services
    // base, then the fields of Deps as declared. The last, empty one is pickImageFile.
    return MobileBillingScreen::Deps{{scope.read(billingProvider), scope.read(billingServiceProvider),
                                      scope.read(databaseServiceProvider)},
                                     BillingPage::masterDataSwitch(scope),
                                     BillingPage::inventorySync(scope),
                                     storeDefault,
                                     BillingPage::quickStockUpdate(scope),
                                     {}};
}

// The page's snack bars: 16 pixels above the window's foot; a notice stays 3 seconds.
constexpr int kSnackBottom = 16;
constexpr std::chrono::milliseconds kNoticeDuration{3000};

QLabel* smallLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY ";"));
    return label;
}

} // namespace

// The invoice detail hook needs the scope, which Deps does not carry, so it is set here once the
// delegated constructor has built the page.
MobileBillingScreen::MobileBillingScreen(ProviderContainer& scope, json invoice, QWidget* parent)
    : MobileBillingScreen(depsFrom(scope), std::move(invoice), parent)
{
    setInvoiceDetail(invoiceDetail(scope));
}

// The base is initialised before m_deps, so it copies its part of deps before the rest is moved
// away.
MobileBillingScreen::MobileBillingScreen(Deps deps, json invoice, QWidget* parent)
    : BillingPage(deps, std::optional<json>(std::move(invoice)), Look{kSnackBottom, kNoticeDuration, false}, parent),
      m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("mobileBillingScreen"));
    setQuickStockUpdate(m_deps.quickStockUpdate);
    // Closing deletes the object, so the page must be created with new, and code that outlives a
    // close has to hold a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#mobileBillingScreen { background: " CSS_GREY_BAR "; }"));
    m_search = std::make_unique<MobileMedicineSearch>(
        MobileMedicineSearch::localSources(m_deps.database, m_deps.billing, m_deps.showMasterData));
    build();
    // Connected after build(), because showMedicineResults uses m_searchBusy and
    // m_medicineResults, which are null until then.
    connect(m_search.get(), &StateNotifierBase::changed, this, &MobileBillingScreen::showMedicineResults);
    follow();
}

// Defined here rather than in the header, where MobileMedicineSearch is only declared: unique_ptr
// needs the complete type to delete it.
MobileBillingScreen::~MobileBillingScreen() = default;

QLineEdit* MobileBillingScreen::customerSearchField() const
{
    return m_customerBlock->field();
}

void MobileBillingScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader(BillingHeader::Layout::Compact));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    column->addWidget(line);
    m_customerBlock = new MobileCustomerBlock(
        MobileCustomerBlock::Deps{m_deps.billing, m_deps.service, m_deps.database, m_deps.pickImageFile}, this);
    column->addWidget(m_customerBlock);

    // Medicine search
    auto* searchRow = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 6, 12, 6);
    m_searchField = searchBox(QStringLiteral("medicineSearchField"), QStringLiteral("Type medicine or scan..."), searchRow);
    // Lets eventFilter see key presses before the line edit does, so that keys which drive the
    // result list never reach the text.
    m_searchField->installEventFilter(this);
    m_searchBusy = BusyMark::inside(m_searchField);
    searchLayout->addWidget(m_searchField, 1);
    m_searchField->addAction(posIcon(PosIcon::Search, AppColors::textGrey), QLineEdit::LeadingPosition);
    auto* sync = squareButton(QString(), QStringLiteral("syncButton"), QStringLiteral("Sync inventory"), searchRow);
    sync->setIcon(posIcon(PosIcon::Sync, Qt::white));
    sync->setIconSize(QSize(22, 22));
    searchLayout->addWidget(sync);
    column->addWidget(searchRow);
    // Also fires when the code changes the text, as addChosenRow does when it clears the field.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) { m_search->onSearchChanged(text); });
    connect(sync, &QPushButton::clicked, this, [this] { syncNow(); });

    // Cart
    column->addWidget(makeCart(BillingCartPanel::Layout::Compact, [this](const QString& lineId) { updateLineStock(lineId); }),
                      1);

    // Bottom bar
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomBar"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setStyleSheet(QStringLiteral("QWidget#bottomBar { background: white; border-top: 1px solid " CSS_BORDER "; }"));
    auto* bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(16, 10, 16, 10);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(0);
    m_totalItems = smallLabel(QString(), bottom);
    m_totalItems->setObjectName(QStringLiteral("totalItems"));
    m_grandTotal = new QLabel(bottom);
    m_grandTotal->setObjectName(QStringLiteral("bottomGrandTotal"));
    m_grandTotal->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: " CSS_TEXT ";"));
    totals->addWidget(m_totalItems);
    totals->addWidget(m_grandTotal);
    bar->addLayout(totals, 1);
    m_checkout = new QPushButton(QStringLiteral("Checkout"), bottom);
    m_checkout->setObjectName(QStringLiteral("openCheckoutButton"));
    m_checkout->setMinimumSize(140, 44);
    m_checkout->setStyleSheet(QStringLiteral(
        "QPushButton { background: " CSS_PRIMARY "; color: white; font-weight: bold; font-size: 15px; border-radius: 8px; }")
        + AppTheme::disabledButtonRules());
    bar->addWidget(m_checkout);
    column->addWidget(bottom);
    connect(m_checkout, &QPushButton::clicked, this, &MobileBillingScreen::showCheckoutBottomSheet);

    // The medicine drop-down floats over the page.
    m_medicineResults = new FloatingResultsList(QStringLiteral("medicineResults"), this);
    connect(m_medicineResults, &FloatingResultsList::rowClicked, this, [this](int index) {
        const auto& results = m_search->state().results;
        // The index comes from the drawn list, so it is checked against the results held now.
        if (index >= 0 && index < int(results.size()))
            actOnRow(results[index]);
    });
}

// Neither drop-down follows the layout, so both are shown again to be placed against the new size.
void MobileBillingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showMedicineResults();
    m_customerBlock->showResults();
}

void MobileBillingScreen::showState()
{
    const BillingState& s = m_deps.billing.state();
    // Counts cart lines, not units: one line of 10 and one of 5 read "Total (2 items)".
    m_totalItems->setText(QStringLiteral("Total (%1 items)").arg(s.cart.size()));
    m_grandTotal->setText(rupees(s.grandTotal));
    m_checkout->setEnabled(!s.cart.empty());
    m_customerBlock->showState();
}

// Redraws the drop-down from the search state: hidden when the search wants no list, a single
// message when nothing matched, otherwise one row per result. The busy mark is updated first, so
// it is right even when the list is hidden.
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
        // Rows keep the order of the results, because a clicked row's index is used directly to
        // look up the result.
        QList<FloatingResultsList::Row> rows;
        for (const MedicineRow& row : s.results) {
            FloatingResultsList::Row r{row.name, {}, {}, mobile_pos::rowDetails(row)};
            if (row.isMasterData) {
                r.tag = QStringLiteral("Add to Inv");
                r.tagLook = {.text = AppColors::orange700, .ground = AppColors::orange100, .bold = true, .pixelSize = 10};
            } else {
                // A missing selling price is shown as zero.
                r.tag = rupees(row.sellingPrice.valueOr(0));
                r.tagLook = {.text = AppColors::green600, .bold = true};
            }
            rows.push_back(r);
        }
        m_medicineResults->setRows(rows);
    }
    // Passes 35% of the page's height, cut to whole pixels: a height of 810 gives 283.
    m_medicineResults->place(m_searchField, int(height() * 0.35));
    m_medicineResults->show();
}

// Returning true swallows the key; keys the search does not use go on to the line edit as ordinary
// typing.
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
            // With no row selected nothing is added, yet the key still counts as handled.
            if (const auto row = m_search->selectedRow())
                actOnRow(*row);
            return true;
        }
        if (outcome == MobileMedicineSearch::Key::Consumed) {
            // The search has already moved the selection, so the list only has to bring that row
            // into view.
            m_medicineResults->scrollToRow(m_search->state().selectedIndex);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Master data rows open the ad hoc item popup, other rows go to the cart. The popup waits for the
// event loop, so the key press or click that chose the row is finished first; the row is captured
// by value because the results it came from may have changed by then.
void MobileBillingScreen::actOnRow(const MedicineRow& row)
{
    if (row.isMasterData) {
        Guarded<MobileBillingScreen> self(this);
        QTimer::singleShot(0, this, [self, row] {
            if (!self)
                return;
            // A row without a name takes the typed text.
            MedicineRow item = row;
            if (item.name.isEmpty())
                item.name = self->m_searchField->text();
            self->showAdHocItemPopup(item);
        });
        return;
    }
    addDrugToCart(row);
}

void MobileBillingScreen::addDrugToCart(const MedicineRow& row)
{
    // Starts the coroutine without waiting for it; it owns a copy of the row, so the caller's may
    // go away.
    addChosenRow(row);
}

// Takes the row by value, since it must outlast both the wait for the stock update and the
// clearing of the search that held it. A row that cannot go straight into the cart is first sent
// through the stock update, and the saved medicine then replaces it.
QCoro::Task<void> MobileBillingScreen::addChosenRow(MedicineRow row)
{
    Guarded<MobileBillingScreen> self(this);
    MedicineRow chosen = std::move(row);
    if (!mobile_pos::canAddDirectly(chosen, m_deps.billing.state().cart)) {
        const std::optional<json> saved = co_await askStockUpdate(chosen.toJson());
        if (!self || !saved)
            co_return; // the field and the list stay as they were
        chosen = MedicineRow::fromJson(*saved);
        chosen.originalStock = chosen.stockQuantity; // the stock as saved, none held yet
    }
    // Not awaited: the line shows when the cart has it.
    m_deps.billing.addMedicineToCart(chosen);
    if (!self)
        co_return;
    // Clearing the field reports an empty text to the search through textChanged; the search is
    // reset after that, so the reset has the last word.
    m_searchField->clear();
    m_search->clear();
    m_searchField->clearFocus();
}


QCoro::Task<void> MobileBillingScreen::syncNow()
{
    snack(QStringLiteral("Syncing..."), SnackColors::dark, std::chrono::milliseconds(2000));
    Guarded<MobileBillingScreen> self(this);
    // Keeps the failure until after the catch block, so success and failure share the single check
    // that the page still exists.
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
        snack(QStringLiteral("Sync failed: ") + *failure, SnackColors::darkRed, std::chrono::milliseconds(3000));
        co_return;
    }
    snack(QStringLiteral("Synced Successfully!"), SnackColors::darkGreen, std::chrono::milliseconds(2000));
    // The text has not changed, so no textChanged will come; the search is run again by hand to
    // list the refreshed stock.
    if (!m_searchField->text().isEmpty())
        m_search->onSearchChanged(m_searchField->text());
}

void MobileBillingScreen::showCheckoutBottomSheet()
{
    // One sheet at a time. m_sheet is a QPointer and turns null by itself once the sheet is
    // destroyed, which allows the next one.
    if (m_sheet)
        return;
    Guarded<MobileBillingScreen> self(this);
    // Copied out of m_deps so that the callback keeps its own function and does not reach through
    // the page.
    std::function<QCoro::Task<void>()> sync = m_deps.syncInventory;
    CheckoutSheet* sheet = CheckoutSheet::launch(
        m_deps.billing,
        BillingSummaryWidget::Hooks{
            m_deps.storeDefaultDiscount,
            [sync] { runInBackground(sync); }, // a new sale: refresh the local inventory
            [self](const json& invoice) {
                // The detail opens over the sheet, so both the page and the sheet must still be
                // there.
                if (self && self->m_sheet)
                    self->openInvoiceDetail(invoice, self->m_sheet);
            },
            [self] {
                if (self)
                    self->snack(QStringLiteral("Invoice updated successfully!"), SnackColors::darkGreen,
                                std::chrono::milliseconds(4000));
            }},
        this);
    connect(sheet, &QDialog::finished, this, [self](int result) {
        // Any result other than Accepted leaves the page open with the cart as it is, so the user
        // can go on editing.
        if (self && result == QDialog::Accepted)
            self->finish(true); // the edit was saved
    });
    m_sheet = sheet;
}

} // namespace kelvora
