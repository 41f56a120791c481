#include "features/billing/screens/billing_screen.h"

#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "features/billing/logic/checkout_steps.h"
#include "features/billing/logic/invoice_edit_session.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/services/billing_service.h"
#include "features/billing/widgets/ad_hoc_item_popup.h"
#include "features/billing/widgets/backdate_picker.h"
#include "features/billing/widgets/billing_customer_area.h"
#include "features/billing/widgets/billing_summary_widget.h"
#include "features/billing/widgets/cart_line_views.h"
#include "features/billing/widgets/credit_limit_dialog.h"
#include "features/billing/widgets/discard_changes_dialog.h"
#include "features/billing/widgets/pos_fields.h"
#include "features/billing/widgets/pos_icons.h"
#include "features/premium_pos_search/providers/premium_pos_search_controller.h"
#include "features/premium_pos_search/widgets/premium_pos_search_widget.h"
#include "features/settings/providers/settings_provider.h"
#include "services/database_service.h"
#include "features/sync/services/sync_service.h"
#include "widgets/two_part_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QCloseEvent>
#include <QDialogButtonBox>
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

QString field(const json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return {};
    if (object[key].is_string())
        return QString::fromStdString(object[key].get<std::string>());
    if (object[key].is_number())
        return QString::number(object[key].get<double>());
    return {};
}

double number(const json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return 0;
    if (object[key].is_number())
        return object[key].get<double>();
    if (object[key].is_string())
        return readNumber(QString::fromStdString(object[key].get<std::string>())).value_or(0);
    return 0;
}

BillingScreen::Deps depsFrom(ProviderContainer& scope)
{
    QPointer<ProviderContainer> container(&scope);
    auto sync = [container]() -> QCoro::Task<void> {
        if (!container)
            throw std::runtime_error("signed out");
        co_await container->read(syncServiceProvider).forceInventorySync();
    };
    return BillingScreen::Deps{
        scope.read(billingProvider), scope.read(billingServiceProvider), scope.read(databaseServiceProvider),
        [sync] { // after a sale: not awaited, failures ignored
            [](auto run) -> QCoro::Task<void> {
                try {
                    co_await run();
                } catch (...) {
                }
            }(sync);
        },
        std::nullopt,
        [container] { return container && container->read(showMasterDataProvider).state(); },
        sync};
}

QLabel* headerLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #374151;"));
    return label;
}

} // namespace

BillingScreen::BillingScreen(ProviderContainer& scope, QWidget* parent) : BillingScreen(depsFrom(scope), parent) {}

BillingScreen::BillingScreen(ProviderContainer& scope, json invoice, QWidget* parent)
    : BillingScreen(depsFrom(scope), std::move(invoice), parent)
{
}

BillingScreen::BillingScreen(Deps deps, json invoice, QWidget* parent) : BillingScreen(std::move(deps), parent)
{
    m_edit = std::make_unique<InvoiceEditSession>(m_deps.billing, m_deps.database, std::move(invoice));
    // The header of an edit: back arrow, edit mark, "Edit Invoice".
    auto* back = findChild<QPushButton*>(QStringLiteral("backToInvoiceButton"));
    back->show();
    auto* mark = findChild<QLabel*>(QStringLiteral("billingMark"));
    mark->setPixmap(posIcon(PosIcon::Edit, QColor(0xF9, 0x73, 0x16)).pixmap(24, 24));
    findChild<QLabel*>(QStringLiteral("billingTitle"))->setText(QStringLiteral("Edit Invoice"));
}

BillingScreen::BillingScreen(Deps deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("billingScreen"));
    setFocusPolicy(Qt::StrongFocus);
    BillingNotifier* billing = &m_deps.billing;
    QPointer<BillingScreen> self(this);
    m_search = std::make_unique<PremiumPosSearchController>(
        m_deps.database,
        PremiumPosSearchController::Hooks{
            [billing] { return billing->state(); },
            [self] { return self && self->m_deps.showMasterData && self->m_deps.showMasterData(); },
            [self](const json& row) {
                if (self)
                    self->addDrugToCart(row);
            },
            [self](const json& item) {
                if (self)
                    QTimer::singleShot(0, self, [self, item] { self->showAdHocItemPopup(item); });
            },
            [self] {
                if (self)
                    self->setFocus(Qt::OtherFocusReason);
            }});
    // The focus put on a container around the shown screen (the keyboard layer moves it to the content
    // area after an Alt+letter navigation) passes on to the screen, so its function keys keep working;
    // keys it does not handle still travel up to the container.
    // (A plain widget pointer: the focus also changes while the screen is being destroyed.)
    connect(qApp, &QApplication::focusChanged, this, [screen = QPointer<QWidget>(this)](QWidget*, QWidget* now) {
        if (!screen || !now || now == screen || !now->isAncestorOf(screen) || !screen->isVisible())
            return;
        QTimer::singleShot(0, screen, [screen, container = QPointer<QWidget>(now)] {
            if (screen && container && QApplication::focusWidget() == container && screen->isVisible())
                screen->setFocus(Qt::OtherFocusReason);
        });
    });
    build();
    connect(&m_deps.billing, &StateNotifierBase::changed, this, &BillingScreen::showState);
    m_search->fetchSyncCount();
    showState();
}

BillingScreen::~BillingScreen()
{
    resetEditedInvoice();
}

QLineEdit* BillingScreen::searchField() const { return m_searchView->field(); }

QLineEdit* BillingScreen::customerSearchField() const { return m_customerArea->searchField(); }

void BillingScreen::build()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    row->addWidget(divider);

    // Header bar: the title and the date, then the number and the modes (under them in a narrow window)
    auto* header = new TwoPartBar(left);
    header->setObjectName(QStringLiteral("billingHeader"));
    header->setMargins(16, 10, 16, 10);
    QHBoxLayout* bar = header->first();
    auto* back = new QPushButton(header);
    back->setIcon(posIcon(PosIcon::Back, QColor(0x37, 0x41, 0x51), 20));
    back->setIconSize(QSize(20, 20));
    back->setObjectName(QStringLiteral("backToInvoiceButton"));
    back->setToolTip(QStringLiteral("Back to Invoice"));
    back->setFocusPolicy(Qt::NoFocus);
    back->setProperty("variant", QStringLiteral("icon"));
    keepFixedSize(back, QSize(32, 32));
    back->hide();
    connect(back, &QPushButton::clicked, this, &BillingScreen::handleBackFromEdit);
    bar->addWidget(back);
    auto* icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("billingMark"));
    icon->setPixmap(posIcon(PosIcon::PointOfSale, QColor(0x0D, 0x94, 0x88)).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Billing"), header);
    title->setObjectName(QStringLiteral("billingTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #111827;"));
    bar->addWidget(icon);
    bar->addWidget(title);
    bar->addStretch(1);
    auto* backdate = new QPushButton(header);
    backdate->setIcon(posIcon(PosIcon::Calendar, QColor(0x0D, 0x94, 0x88), 20));
    backdate->setIconSize(QSize(20, 20));
    backdate->setObjectName(QStringLiteral("backdateButton"));
    backdate->setToolTip(QStringLiteral("Backdate Invoice"));
    backdate->setFocusPolicy(Qt::NoFocus);
    backdate->setProperty("variant", QStringLiteral("icon"));
    keepFixedSize(backdate, QSize(32, 32));
    connect(backdate, &QPushButton::clicked, this, [this] {
        BillingNotifier* billing = &m_deps.billing;
        BackdatePicker::launch(billing->state().invoiceDate.date(),
                               [billing](QDate day) { billing->setInvoiceDate(QDateTime(day, QTime(0, 0))); }, this);
    });
    bar->addWidget(backdate);
    m_date = headerLabel(QString(), header);
    m_date->setObjectName(QStringLiteral("invoiceDate"));
    bar->addWidget(m_date);
    bar = header->second();
    bar->addLayout(invoiceNumberBlock(m_invoiceNumber, header));
    m_invoiceNumber->setFixedWidth(130);
    m_wholesale = new QCheckBox(QStringLiteral("Wholesale"), header);
    m_wholesale->setObjectName(QStringLiteral("wholesaleSwitch"));
    m_zeroGst = new QCheckBox(QStringLiteral("Zero GST"), header);
    m_zeroGst->setObjectName(QStringLiteral("zeroGstSwitch"));
    bar->addWidget(m_wholesale);
    bar->addWidget(m_zeroGst);
    column->addWidget(header);
    auto* line = new QFrame(left);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E5E7EB;"));
    column->addWidget(line);

    connect(m_invoiceNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_deps.billing.setCustomInvoiceNumber(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    connect(m_wholesale, &QCheckBox::clicked, this, [this](bool on) { m_deps.billing.toggleWholesaleMode(on); });
    connect(m_zeroGst, &QCheckBox::clicked, this, [this](bool on) { m_deps.billing.toggleZeroGst(on); });

    // Customer area
    QPointer<BillingScreen> self(this);
    m_customerArea = new BillingCustomerArea(
        m_deps.billing, m_deps.service, m_deps.database,
        BillingCustomerArea::Hooks{[self] {
                                       if (self)
                                           self->searchField()->setFocus(Qt::OtherFocusReason);
                                   },
                                   [self](const QString& name, double limit, double outstanding) {
                                       if (self)
                                           self->showCreditLimitDialog(name, limit, outstanding);
                                   },
                                   [self]() -> QString {
                                       if (!self)
                                           return {};
                                       if (self->m_pickImage)
                                           return self->m_pickImage();
                                       return QFileDialog::getOpenFileName(self, QStringLiteral("Attach Prescription"),
                                                                           QString(),
                                                                           QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
                                   }},
        left);
    column->addWidget(m_customerArea);

    // Medicine search
    m_searchView = new PremiumPosSearchWidget(*m_search, PremiumPosSearchWidget::Hooks{m_deps.syncInventory}, left);
    column->addWidget(m_searchView);

    // Cart
    m_emptyCart = new QWidget(left);
    m_emptyCart->setObjectName(QStringLiteral("emptyCart"));
    auto* empty = new QVBoxLayout(m_emptyCart);
    auto* cartIcon = new QLabel(m_emptyCart);
    cartIcon->setPixmap(posIcon(PosIcon::Cart, QColor(0x9C, 0xA3, 0xAF), 64).pixmap(64, 64));
    auto* emptyTitle = new QLabel(QStringLiteral("Cart is empty"), m_emptyCart);
    emptyTitle->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #6B7280;"));
    auto* emptyHint = new QLabel(QStringLiteral("Search for a medicine above to start billing."), m_emptyCart);
    emptyHint->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    empty->addStretch(1);
    for (QLabel* l : {cartIcon, emptyTitle, emptyHint}) {
        l->setAlignment(Qt::AlignCenter);
        empty->addWidget(l);
    }
    empty->addStretch(1);
    column->addWidget(m_emptyCart, 1);
    m_cartScroll = new QScrollArea(left);
    m_cartScroll->setObjectName(QStringLiteral("cartList"));
    m_cartScroll->setWidgetResizable(true);
    m_cartScroll->setFrameShape(QFrame::NoFrame);
    auto* cartBody = new QWidget(m_cartScroll);
    m_cartList = new QVBoxLayout(cartBody);
    m_cartList->setContentsMargins(16, 8, 16, 8);
    m_cartList->addStretch(1);
    m_cartScroll->setWidget(cartBody);
    m_lines = std::make_unique<CartLineViews>(m_deps.billing, m_cartList, this, [this](const QString& id) {
        if (const BillingItemDto* l = m_deps.billing.state().line(id))
            openStockUpdate(json{{"id", l->medicineId.toStdString()}, {"name", l->medicineName.toStdString()}});
    });
    column->addWidget(m_cartScroll, 1);

    m_summary = new BillingSummaryWidget(
        m_deps.billing,
        BillingSummaryWidget::Hooks{m_deps.storeDefaultDiscount, m_deps.refreshInventory,
                                    [this](const json&) { openPlainPage(QStringLiteral("Invoice Details")); },
                                    [this] {
                                        AppNotification::snackBar(parentWidget() ? parentWidget() : this,
                                                                  QStringLiteral("Invoice updated successfully!"),
                                                                  {.background = SnackColors::green});
                                        closePage(true);
                                    }},
        this);
    row->addWidget(m_summary);

}

void BillingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Brought to the front (first shown, or its tab picked again): the screen takes the keyboard, so
    // that its function keys work at once, back in the field last used in it when there is one.
    QWidget* focused = QApplication::focusWidget();
    if (focused != this && !isAncestorOf(focused)) {
        QWidget* last = focusWidget();
        if (last && last != this && last->isVisibleTo(this) && last->isEnabled())
            last->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // An edit's invoice loads after the first frame: the screen shows an empty cart meanwhile.
    if (m_edit)
        m_edit->loadSoon(this);
}

void BillingScreen::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        resetEditedInvoice();
}

void BillingScreen::resetEditedInvoice()
{
    // An edit never outlives its page, saved or discarded.
    if (m_edit)
        m_edit->end();
}

void BillingScreen::handleBackFromEdit()
{
    if (m_deps.billing.state().cart.empty()) {
        closePage(false);
        return;
    }
    QPointer<BillingScreen> self(this);
    DiscardChangesDialog::launch(
        [self] {
            if (self)
                self->closePage(false);
        },
        this);
}

void BillingScreen::closePage(bool saved)
{
    resetEditedInvoice();
    Q_EMIT pageClosed(saved);
    close();
}

void BillingScreen::showCreditLimitDialog(const QString& name, double limit, double outstanding)
{
    BillingNotifier* billing = &m_deps.billing;
    CreditLimitDialog::launch(name, limit, outstanding, [billing] { billing->clearCustomer(); }, this);
}

void BillingScreen::showState()
{
    const BillingState& s = m_deps.billing.state();
    const QDate date = s.invoiceDate.date();
    m_date->setText(QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year()));
    const QString key = QStringLiteral("invoice_num_") + s.editingInvoiceId.value_or(QStringLiteral("new"));
    if (key != m_invoiceNumberKey) {
        m_invoiceNumberKey = key;
        m_invoiceNumber->setText(s.customInvoiceNumber.value_or(QString()));
    }
    m_wholesale->setChecked(s.isWholesale);
    m_zeroGst->setChecked(s.isZeroGst);
    showCart();
    reportError();
}

void BillingScreen::showCart()
{
    const bool empty = m_deps.billing.state().cart.empty();
    m_emptyCart->setVisible(empty);
    m_cartScroll->setVisible(!empty);
    m_lines->show();
}

void BillingScreen::reportError()
{
    const std::optional<QString> error = m_deps.billing.state().error;
    if (error == m_lastError)
        return;
    m_lastError = error;
    if (!error)
        return;
    // A credit sale refused for the customer's limit opens the credit-limit dialog instead.
    if (const auto refusal = checkout::reportedCreditRefusal(m_deps.billing.state()))
        showCreditLimitDialog(refusal->customerName, refusal->creditLimit, refusal->outstanding);
    else if (!checkout::isCreditLimitText(*error))
        AppNotification::snackBar(this, *error, {.background = SnackColors::darkRed, .duration = std::chrono::milliseconds(2000)});
    QPointer<BillingScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_deps.billing.clearError();
    });
}

void BillingScreen::addDrugToCart(const json& row)
{
    const double available = row.contains("originalStock") && !row["originalStock"].is_null()
                                 ? number(row, "originalStock")
                                 : number(row, "stockQuantity");
    const QString id = field(row, "id");
    double inCart = 0;
    for (const BillingItemDto& line : m_deps.billing.state().cart)
        if (line.medicineId == id)
            inCart += line.baseQuantityEquivalent() - line.originalInvoiceQty;
    bool expired = false;
    const QString expiry = field(row, "expiryDate");
    if (!expiry.isEmpty()) {
        const QDateTime when = QDateTime::fromString(expiry, Qt::ISODateWithMs);
        const QDateTime plain = when.isValid() ? when : QDateTime::fromString(expiry, Qt::ISODate);
        expired = plain.isValid() && plain < QDateTime::currentDateTime();
    }
    const double left = available - inCart;
    const double step = (left > 0.0001 && left < 1) ? left : 1;
    if (available > 0 && inCart + step <= available + 0.0001 && !expired) {
        QPointer<BillingScreen> self(this);
        [](BillingNotifier* billing, json r, QPointer<BillingScreen> screen) -> QCoro::Task<void> {
            co_await billing->addMedicineToCart(std::move(r));
            if (screen && !screen->m_deps.billing.state().focusedItemId)
                screen->searchField()->setFocus(Qt::OtherFocusReason);
        }(&m_deps.billing, row, self);
        return;
    }
    openStockUpdate(row);
}

void BillingScreen::openStockUpdate(const json& medicine)
{
    Q_UNUSED(medicine);
    openPlainPage(QStringLiteral("Quick Stock Update"));
}

void BillingScreen::openPlainPage(const QString& title)
{
    auto* page = new QDialog(this);
    page->setObjectName(QStringLiteral("plainPage"));
    page->setWindowTitle(title);
    page->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(page);
    auto* heading = new QLabel(title, page);
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(heading);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, page);
    connect(buttons, &QDialogButtonBox::rejected, page, &QDialog::reject);
    column->addWidget(buttons);
    page->resize(420, 200);
    page->open();
}

void BillingScreen::showAdHocItemPopup(const json& item)
{
    QPointer<BillingScreen> self(this);
    AdHocItemPopup::launch(item,
                           AdHocItemPopup::Hooks{[self](const json& row) {
                                                     if (self)
                                                         self->addDrugToCart(row);
                                                 },
                                                 [self](const QString& name) {
                                                     if (self)
                                                         AppNotification::snackBar(
                                                             self, QStringLiteral("Navigating to Inventory Form for ") + name +
                                                                       QStringLiteral("..."));
                                                 }},
                           this);
}

void BillingScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F1:
        // The earlier search is selected: typing replaces it.
        searchField()->setFocus(Qt::ShortcutFocusReason);
        searchField()->selectAll();
        break;
    case Qt::Key_F2:
        if (customerSearchField()->isVisible()) {
            customerSearchField()->setFocus(Qt::ShortcutFocusReason);
            customerSearchField()->selectAll();
        }
        break;
    case Qt::Key_F4:
        m_deps.billing.toggleWholesaleMode(!m_wholesale->isChecked());
        break;
    case Qt::Key_F8:
        m_summary->paymentModeSelector()->setFocus(Qt::ShortcutFocusReason);
        break;
    case Qt::Key_F9:
        m_summary->discountField()->setFocus(Qt::ShortcutFocusReason);
        break;
    case Qt::Key_F12:
        if (m_summary->checkoutButton()->isEnabled())
            m_summary->checkoutButton()->setFocus(Qt::ShortcutFocusReason);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace kelvora
