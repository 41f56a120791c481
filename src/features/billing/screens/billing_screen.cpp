/*
 * Lays out the wide counter and joins its parts over one billing state: customer area, search and
 * cart on the left, the summary on the right. A row picked in the search goes to addDrugToCart,
 * which adds it at once or first asks for a stock update. Function keys are caught by an
 * application-wide event filter, Escape by keyPressEvent, and both end in handleKey. The search
 * controller must exist before build(), which hands it to its view, and the widgets before
 * follow(), which fills them.
 */
#include "features/billing/screens/billing_screen.h"
#include "core/guarded.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/widgets/app_notification.h"
#include "features/billing/providers/billing_provider.h"
#include "services/billing_service.h"
#include "features/billing/widgets/billing_customer_area.h"
#include "features/billing/widgets/billing_summary_widget.h"
#include "features/billing/widgets/plain_page.h"
#include "features/billing/widgets/pos_fields.h"
#include "features/premium_pos_search/providers/premium_pos_search_controller.h"
#include "features/premium_pos_search/widgets/premium_pos_search_widget.h"
#include "services/database_service.h"
#include "widgets/key_catcher.h"
#include "core/theme/css_colors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvora {

namespace {

BillingScreen::Deps depsFrom(ProviderContainer& scope)
{
    // Used twice: wrapped for the refresh after a sale, where a failure is ignored, and bare for
    // the search view, which gets the task and its failure.
    const auto sync = BillingPage::inventorySync(scope);
    // The values are positional and have to follow the order of the fields in Deps.
    return BillingScreen::Deps{{scope.read(billingProvider), scope.read(billingServiceProvider),
                                scope.read(databaseServiceProvider)},
                               [sync] { BillingPage::runInBackground(sync); }, // after a sale
                               std::nullopt,
                               BillingPage::masterDataSwitch(scope),
                               sync,
                               BillingPage::quickStockUpdate(scope)};
}

} // namespace

BillingScreen::BillingScreen(ProviderContainer& scope, QWidget* parent) : BillingScreen(depsFrom(scope), parent)
{
    // Deps does not carry the invoice detail, so the constructors over a scope set it once the
    // page exists.
    setInvoiceDetail(invoiceDetail(scope));
}

BillingScreen::BillingScreen(ProviderContainer& scope, json invoice, QWidget* parent)
    : BillingScreen(depsFrom(scope), std::move(invoice), parent)
{
    setInvoiceDetail(invoiceDetail(scope));
}

BillingScreen::BillingScreen(Deps deps, QWidget* parent) : BillingScreen(parent, std::move(deps), std::nullopt) {}

BillingScreen::BillingScreen(Deps deps, json invoice, QWidget* parent)
    : BillingScreen(parent, std::move(deps), std::optional<json>(std::move(invoice)))
{
}

// The base class is initialised before m_deps, so deps is still whole when BillingPage reads it
// and is moved from afterwards.
BillingScreen::BillingScreen(QWidget* parent, Deps deps, std::optional<json> invoice)
    : BillingPage(deps, std::move(invoice), Look{}, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("billingScreen"));
    setQuickStockUpdate(m_deps.quickStockUpdate);
    setFocusPolicy(Qt::StrongFocus);
    BillingNotifier* billing = &m_deps.billing;
    Guarded<BillingScreen> self(this);
    // The hooks reach the screen through a guard, because a search can come back after the screen
    // is gone. The billing state is held by a plain pointer and must outlive the controller.
    m_search = std::make_unique<PremiumPosSearchController>(
        m_deps.database,
        PremiumPosSearchController::Hooks{
            [billing] { return billing->state(); },
            [self] { return self && self->m_deps.showMasterData && self->m_deps.showMasterData(); },
            [self](const MedicineRow& row) {
                if (self)
                    self->addDrugToCart(row);
            },
            [self](const MedicineRow& item) {
                // The popup opens on a later turn of the event loop, when the key or click that
                // picked the item has been dealt with.
                if (self)
                    QTimer::singleShot(0, self, [self, item] { self->showAdHocItemPopup(item); });
            },
            [self] {
                // The focus goes to the screen itself, where the function keys and Escape still
                // work.
                if (self)
                    self->setFocus(Qt::OtherFocusReason);
            }});
    // The focus put on a container around the shown screen (the keyboard layer moves it to the content
    // area after an Alt+letter navigation) passes on to the screen, so its function keys keep working;
    // keys it does not handle still travel up to the container.
    // (A plain widget pointer: the focus also changes while the screen is being destroyed.)
    // At once, not on a later turn of the event loop: a key pressed straight after the move (F1 right
    // after Alt+B) finds the screen already holding the keyboard.
    connect(qApp, &QApplication::focusChanged, this, [screen = Guarded<QWidget>(this)](QWidget*, QWidget* now) {
        // Acts when the focus landed on a container of this screen. Focus on a field inside it or
        // on an unrelated widget stays where it is, and a hidden screen does not pull the keyboard
        // to itself.
        if (!screen || !now || now == screen || !now->isAncestorOf(screen) || !screen->isVisible())
            return;
        // Another listener may have moved the focus on already; then it is left there. The
        // setFocus below comes back into this handler with now equal to the screen and stops at
        // the first test.
        if (QApplication::focusWidget() == now)
            screen->setFocus(Qt::OtherFocusReason);
    });
    // The function keys are the counter's wherever the keyboard is on it: a drop-down would take F4
    // for its list, a field would take the others as keys of its own.
    qApp->installEventFilter(this);
    build();
    follow();
    m_search->fetchSyncCount();
}

// Defined here, where PremiumPosSearchController is a complete type, as the unique_ptr needs to
// delete it.
BillingScreen::~BillingScreen() = default;

// This and the next accessor follow pointers that build() sets, so neither may be used before it.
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
    // The left column takes all spare width; the summary, added without a stretch, does not grow
    // with the window.
    row->addWidget(left, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    row->addWidget(divider);

    column->addWidget(makeHeader(BillingHeader::Layout::Wide));
    auto* line = new QFrame(left);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    column->addWidget(line);

    // Customer area
    Guarded<BillingScreen> self(this);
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
                                       // A picker that has been set answers in place of the file
                                       // dialog. A cancelled dialog gives an empty path, the same
                                       // as a screen that is gone.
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
    column->addWidget(makeCart(BillingCartPanel::Layout::Wide,
                               [this](const QString& id) {
                                   // The task is not waited for: it runs on by itself, and
                                   // updateLineStock checks after its waits that the page is still
                                   // there.
                                   updateLineStock(id);
                               }),
                      1);

    m_summary = new BillingSummaryWidget(
        m_deps.billing,
        BillingSummaryWidget::Hooks{m_deps.storeDefaultDiscount, m_deps.refreshInventory,
                                    [this](const json& invoice) { openInvoiceDetail(invoice, this); },
                                    [this] {
                                        // Shown on the parent where there is one, since
                                        // finish(true) closes this screen and the message would go
                                        // with it.
                                        AppNotification::snackBar(parentWidget() ? parentWidget() : this,
                                                                  QStringLiteral("Invoice updated successfully!"),
                                                                  {.background = SnackColors::green});
                                        finish(true);
                                    },
                                    [self] {
                                        if (self)
                                            self->searchField()->setFocus(Qt::OtherFocusReason);
                                    }},
        this);
    row->addWidget(m_summary);
}

void BillingScreen::showEvent(QShowEvent* event)
{
    // The base class goes first: on the first showing it starts the loading of an edited invoice.
    BillingPage::showEvent(event);
    // Brought to the front (first shown, or its tab picked again): the screen takes the keyboard, so
    // that its function keys work at once, back in the field last used in it when there is one.
    QWidget* focused = QApplication::focusWidget();
    // A focus already inside the screen is kept. With no focused widget at all both tests hold and
    // the screen takes the keyboard.
    if (focused != this && !isAncestorOf(focused)) {
        // This is the screen's own memory of its last focused child, unlike
        // QApplication::focusWidget(), which is the current focus of the whole application.
        QWidget* last = focusWidget();
        // isVisibleTo asks whether the field shows within this screen, whatever the state of the
        // containers around it. A hidden or disabled field could take no keys, so the screen
        // itself gets them.
        if (last && last != this && last->isVisibleTo(this) && last->isEnabled())
            last->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
}

void BillingScreen::addDrugToCart(const MedicineRow& row)
{
    // The same rule as mobile_pos::canAddDirectly, worked out here separately, so a change to one
    // has to be carried over to the other.
    const double available = row.storedStock();
    const QString& id = row.id;
    double inCart = 0;
    for (const BillingItemDto& line : m_deps.billing.state().cart)
        if (line.medicineId == id)
            inCart += line.baseQuantityEquivalent() - line.originalInvoiceQty;
    // A missing or unreadable date counts as not expired.
    const std::optional<QDateTime> expiry = row.expiryDate ? parseIsoDateTime(*row.expiryDate) : std::nullopt;
    const bool expired = expiry && *expiry < Clock::now();
    const double left = available - inCart;
    // With stock 10 and 9.5 in the cart the step is 0.5, and 10 <= 10.0001 adds directly. With all
    // 10 in the cart the step is 1, 11 is too much, and the stock question opens.
    const double step = (left > 0.0001 && left < 1) ? left : 1;
    if (available > 0 && inCart + step <= available + 0.0001 && !expired) {
        Guarded<BillingScreen> self(this);
        // The lambda captures nothing; row is a reference that may end during the wait, so the
        // coroutine gets its own copy as a parameter.
        [](BillingNotifier* billing, MedicineRow r, Guarded<BillingScreen> screen) -> QCoro::Task<void> {
            co_await billing->addMedicineToCart(std::move(r));
            // While the state names a focused item the focus is left alone, otherwise the cursor
            // returns to the search for the next medicine.
            if (screen && !screen->m_deps.billing.state().focusedItemId)
                screen->searchField()->setFocus(Qt::OtherFocusReason);
        }(&m_deps.billing, row, self);
        return;
    }
    // Reached with no stock, with all of it in the cart, or past the expiry date.
    updateStockThenAdd(row);
}

QCoro::Task<void> BillingScreen::updateStockThenAdd(MedicineRow medicine)
{
    Guarded<BillingScreen> self(this);
    // Picked by Enter: the next name typed at once lands neither in the search nor in the question.
    const KeyHold hold(QApplication::focusWidget());
    const std::optional<json> saved = co_await askStockUpdate(medicine.toJson());
    if (!self || !saved)
        co_return;
    // The saved medicine goes straight to the cart and not through addDrugToCart again, so a stock
    // still at 0 does not bring the question back.
    MedicineRow chosen = MedicineRow::fromJson(*saved);
    chosen.originalStock = chosen.stockQuantity; // the stock as saved, none held yet
    co_await m_deps.billing.addMedicineToCart(std::move(chosen));
}


bool BillingScreen::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride before the press itself, to ask whether the widget wants the key
    // for itself before a shortcut takes it.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return BillingPage::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys with Ctrl, Alt or Shift go their usual way, so Alt+F4 is not taken for F4.
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    // isAncestorOf holds within one window, so a dialog opened over the screen keeps its own
    // function keys. Receivers that are not widgets, such as the window object, are passed on too.
    if (!target || !plain || !isFunctionKey(key->key()) || !isVisible() || (target != this && !isAncestorOf(target)))
        return BillingPage::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        key->accept(); // comes back as a key press, taken below
        return true;
    }
    // Only the receiver the press is sent to acts on it (an event filter sees it once per receiver).
    if (target == QApplication::focusWidget() || (!QApplication::focusWidget() && target == this))
        handleKey(key->key());
    // Stops the press here, so the field or drop-down it was meant for does not use it as well.
    return true;
}

bool BillingScreen::isFunctionKey(int key)
{
    // Both the event filter and keyPressEvent ask here, so a function key added to handleKey has
    // to be added to this list too. Escape is left out: a field or list that uses it gets it
    // first.
    switch (key) {
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F4:
    case Qt::Key_F8:
    case Qt::Key_F9:
    case Qt::Key_F12:
        return true;
    default:
        return false;
    }
}

void BillingScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape arrives when the screen has the focus or when the focused child left the key
    // unhandled.
    if ((event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)
        && (event->key() == Qt::Key_Escape || isFunctionKey(event->key()))) {
        handleKey(event->key());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BillingScreen::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_F1:
        // The earlier search is selected: typing replaces it.
        searchField()->setFocus(Qt::ShortcutFocusReason);
        searchField()->selectAll();
        break;
    case Qt::Key_F2:
        // While the field is hidden F2 does nothing, but the key is still taken.
        if (customerSearchField()->isVisible()) {
            customerSearchField()->setFocus(Qt::ShortcutFocusReason);
            customerSearchField()->selectAll();
        }
        break;
    case Qt::Key_F4:
        // Asks for the opposite of what the header's switch shows.
        m_deps.billing.toggleWholesaleMode(!header()->wholesaleSwitch()->isChecked());
        break;
    case Qt::Key_F8:
        m_summary->paymentModeSelector()->setFocus(Qt::ShortcutFocusReason);
        break;
    case Qt::Key_F9:
        m_summary->discountField()->setFocus(Qt::ShortcutFocusReason);
        break;
    case Qt::Key_F12:
        // F12 moves the focus to the button without pressing it, so the key alone completes no
        // sale. A disabled button is passed over.
        if (m_summary->checkoutButton()->isEnabled())
            m_summary->checkoutButton()->setFocus(Qt::ShortcutFocusReason);
        break;
    default:
        break;
    }
}

} // namespace kelvora
