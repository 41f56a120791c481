/*
 * Shows either a search row or a card for the chosen customer, switching on the billing state.
 * Typed text goes to the search controller, whose change signal leads back to showResults; a row
 * click or a key picks a customer through the same controller. showState refreshes what depends on
 * the billing state and ends with showResults, so the floating list goes away once a customer is
 * chosen. Nothing here subscribes to the billing state, so the owner has to call showState after a
 * change. Adding a customer and attaching a prescription finish later and check that the block
 * still exists.
 */
#include "features/billing/widgets/mobile_customer_block.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"

#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/providers/customer_search_controller.h"
#include "features/billing/widgets/add_customer_dialog.h"
#include "widgets/floating_results_list.h"
#include "features/billing/widgets/mobile_controls.h"
#include "features/billing/widgets/pos_fields.h"
#include "widgets/pos_icons.h"
#include "core/theme/css_colors.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

using namespace mobile_ui;

// The controller is built from m_deps because deps has already been moved from; m_deps must
// therefore stay declared before m_customers.
MobileCustomerBlock::MobileCustomerBlock(Deps deps, QWidget* page)
    : QWidget(page), m_deps(std::move(deps)), m_page(page),
      m_customers(std::make_unique<CustomerSearchController>(m_deps.service, m_deps.billing, m_deps.database))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 0);

    m_searchBlock = new QWidget(this);
    auto* searchRow = new QHBoxLayout(m_searchBlock);
    searchRow->setContentsMargins(0, 0, 0, 0);
    m_field = searchBox(QStringLiteral("customerSearchField"), QStringLiteral("Search Customer..."), m_searchBlock);
    m_field->addAction(posIcon(PosIcon::PersonSearch, AppColors::textGrey), QLineEdit::LeadingPosition);
    // Lets eventFilter see key presses before the field does, so the controller can take those
    // that steer the result list.
    m_field->installEventFilter(this);
    m_busy = BusyMark::inside(m_field);
    searchRow->addWidget(m_field, 1);
    auto* add = squareButton(QStringLiteral("+"), QStringLiteral("addCustomerButton"), QStringLiteral("Add New Customer"),
                             m_searchBlock);
    searchRow->addWidget(add);
    column->addWidget(m_searchBlock);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("customerCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card alone; a rule for plain QWidget would draw the border round the
    // labels inside it as well.
    m_card->setStyleSheet(
        QStringLiteral("QWidget#customerCard { background: white; border: 1px solid " CSS_TEAL_200 "; border-radius: 8px; }"));
    auto* card = new QHBoxLayout(m_card);
    card->setContentsMargins(10, 6, 6, 6);
    auto* person = new QLabel(m_card);
    person->setPixmap(posIcon(PosIcon::Person, AppColors::primary).pixmap(24, 24));
    card->addWidget(person);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    m_name = new QLabel(m_card);
    m_name->setObjectName(QStringLiteral("customerName"));
    m_name->setStyleSheet(QStringLiteral("font-weight: bold; color: " CSS_TEXT ";"));
    m_details = new QLabel(m_card);
    m_details->setObjectName(QStringLiteral("customerDetails"));
    m_details->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 11px;"));
    // Keeps a long detail line from widening the card: the label takes the width it is given, and
    // showState puts the whole text in the tooltip.
    m_details->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->addWidget(m_name);
    text->addWidget(m_details);
    card->addLayout(text, 1);
    m_prescription = new QPushButton(m_card);
    m_prescription->setObjectName(QStringLiteral("prescriptionButton"));
    m_prescription->setFixedSize(36, 36);
    m_prescription->setFocusPolicy(Qt::NoFocus);
    m_prescription->setIconSize(QSize(22, 22));
    m_prescription->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    card->addWidget(m_prescription);
    auto* remove = new QPushButton(m_card);
    remove->setIcon(posIcon(PosIcon::Close, AppColors::red600, 18));
    remove->setIconSize(QSize(18, 18));
    remove->setProperty("variant", QStringLiteral("icon"));
    remove->setObjectName(QStringLiteral("clearCustomerButton"));
    remove->setToolTip(QStringLiteral("Remove Customer"));
    remove->setFixedSize(QSize(36, 36));
    remove->setFocusPolicy(Qt::NoFocus);
    card->addWidget(remove);
    column->addWidget(m_card);

    // A child of the page, not of this block, so it can lie over what is below the block without
    // being clipped; the page owns it.
    m_results = new FloatingResultsList(QStringLiteral("customerResults"), page);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& t) { m_customers->onCustomerSearchChanged(t); });
    connect(add, &QPushButton::clicked, this, &MobileCustomerBlock::showAddCustomerPopup);
    // The returned task is not kept: a QCoro coroutine runs on after its Task object is dropped.
    connect(m_prescription, &QPushButton::clicked, this, [this] { uploadPrescription(); });
    connect(remove, &QPushButton::clicked, this, [this] { m_deps.billing.clearCustomer(); });
    connect(m_results, &FloatingResultsList::rowClicked, this, [this](int index) {
        // showResults adds the rows in the order of results, so the row number is the index here.
        // A number outside the present list, such as 3 when there are three results, is ignored.
        const auto& results = m_customers->state().results;
        if (index < 0 || index >= int(results.size()))
            return;
        m_customers->selectCustomer(results[index]);
        // With signals on, clearing would send an empty text through textChanged and on to the
        // controller as if the user had typed it.
        const QSignalBlocker block(m_field);
        m_field->clear();
    });
    // Chosen by a key: no credit warning on this screen; the field empties.
    m_customers->onSelected = [this](const CustomerCreditCheck&) {
        const QSignalBlocker block(m_field);
        m_field->clear();
    };
    connect(m_customers.get(), &StateNotifierBase::changed, this, &MobileCustomerBlock::showResults);
    // Comes last because it touches the card, the busy mark and the result list, which must all
    // exist by then.
    showState();
}

// Defined here, where CustomerSearchController is a complete type; the header only declares it,
// and unique_ptr could not delete it from there.
MobileCustomerBlock::~MobileCustomerBlock() = default;

// Can be called as often as needed, since it sets everything from the present state. Without a
// customer the labels keep their old texts, unseen because the card is hidden.
void MobileCustomerBlock::showState()
{
    const BillingState& s = m_deps.billing.state();
    const bool chosen = s.selectedCustomer.has_value();
    m_searchBlock->setVisible(!chosen);
    m_card->setVisible(chosen);
    if (chosen) {
        const auto& name = s.selectedCustomer->name;
        m_name->setText(name && !name->isEmpty() ? *name : QStringLiteral("Unknown"));
        const QString details = customerDetailLine(*s.selectedCustomer);
        m_details->setText(details);
        m_details->setToolTip(details);
        m_details->setVisible(!details.isEmpty());
    }
    // Read from the billing state, not from the customer: with 2 ids the tooltip is "2 Attached",
    // with none the button offers to add one.
    const bool attached = !s.prescriptionIds.isEmpty();
    m_prescription->setIcon(attached ? posIcon(PosIcon::Receipt, AppColors::green600)
                                     : posIcon(PosIcon::Upload, AppColors::violet600));
    m_prescription->setToolTip(attached ? QStringLiteral("%1 Attached").arg(s.prescriptionIds.size())
                                        : QStringLiteral("Add Prescription"));
    m_prescription->setProperty("attached", attached);
    showResults();
}

// Runs on each change of the controller and at the end of showState. The busy mark is set before
// the early return, so it also shows while there are no results yet.
void MobileCustomerBlock::showResults()
{
    const CustomerSearchState& s = m_customers->state();
    m_busy->setVisible(s.isSearching);
    if (m_deps.billing.state().selectedCustomer || s.results.empty()) {
        m_results->hide();
        return;
    }
    QList<FloatingResultsList::Row> rows;
    // One row per result, even for a customer without a name: skipping one would shift the indexes
    // that rowClicked relies on.
    for (const Customer& customer : s.results) {
        const auto& name = customer.name;
        rows.push_back({name && !name->isEmpty() ? *name : QStringLiteral("Unknown"), {}, {}, customerDetailLine(customer)});
    }
    m_results->setRows(rows);
    m_results->place(m_field, 150);
    m_results->show();
}

// Swallows only a key that handleKey reports as used; other keys, and the repeats of a held one,
// go on to the field.
bool MobileCustomerBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // key-down only: a held arrow moves once
        if (!key->isAutoRepeat() && m_customers->handleKey(key->key(), true)) {
            m_results->scrollToRow(m_customers->state().selectedIndex);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MobileCustomerBlock::showAddCustomerPopup()
{
    // The dialog may answer after this block is gone, so the callback holds a guard and tests it
    // before reading m_page.
    Guarded<MobileCustomerBlock> self(this);
    AddCustomerDialog::launch(
        m_deps.service, m_deps.billing,
        [self](AddCustomerDialog::Outcome outcome, const QString& text) {
            if (self)
                AppNotification::snackBar(self->m_page, text,
                                          {.background = outcome == AddCustomerDialog::Outcome::Created ? SnackColors::darkGreen
                                                                                                          : SnackColors::darkRed,
                                           .duration = std::chrono::milliseconds(3000),
                                           .bottom = 16});
        },
        m_page);
}

// A cancelled choice gives an empty path and ends the coroutine before anything is changed. When
// attachPrescription gives false, no message is shown from here.
QCoro::Task<void> MobileCustomerBlock::uploadPrescription()
{
    QString path;
    if (m_deps.pickImageFile)
        path = m_deps.pickImageFile(m_page);
    else
        path = QFileDialog::getOpenFileName(m_page, QStringLiteral("Choose prescription image"), QString(),
                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp)"));
    if (path.isEmpty())
        co_return;
    // The block may be destroyed during the wait; self is tested first afterwards, so that m_page
    // is not read from a dead object.
    Guarded<MobileCustomerBlock> self(this);
    const bool attached = co_await m_customers->attachPrescription(path);
    if (self && attached)
        AppNotification::snackBar(m_page, QStringLiteral("Prescription attached ✓"),
                                  {.background = SnackColors::darkGreen, .duration = std::chrono::milliseconds(2000), .bottom = 80});
}

} // namespace kelvora
