/*
 * Swaps a customer search for a card of the chosen customer, driven by two change signals: the
 * billing state's runs showBill() and the search controller's runs showResults(). Typed text and
 * keys go to the controller, and the result list is rebuilt from its state. A clicked row passes
 * through selectCustomer(), while a choice the controller makes itself arrives by onSelected; both
 * end in creditCheck(). An event filter on the whole application drops the search when the mouse
 * is pressed elsewhere. The add dialog and the prescription upload finish later, so their handlers
 * check a guard before they touch this widget.
 */
#include "features/billing/widgets/billing_customer_area.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"

#include "features/billing/providers/billing_provider.h"
#include "features/billing/providers/customer_search_controller.h"
#include "features/billing/widgets/add_customer_dialog.h"
#include "widgets/elided_label.h"
#include "features/billing/widgets/pos_fields.h"
#include "widgets/pos_icons.h"
#include "core/theme/css_colors.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// A light button in the colour of its text: readable, and quieter than the primary buttons.
QString tintedButton(const QString& text, const QString& background, const QString& border)
{
    // The markers are numbered by argument, not by place: %1 is the text colour and is used twice,
    // for the text and for the border under the mouse.
    return QStringLiteral("QPushButton { background: %2; color: %1; border: 1px solid %3; border-radius: 8px; "
                          "padding: 6px 12px; min-height: 20px; font-size: 13px; font-weight: 600; }"
                          "QPushButton:hover { border-color: %1; }")
        .arg(text, background, border);
}

} // namespace

// The database is only passed on to the controller. The bill may already have a customer when this
// widget is built, so the constructor ends with showBill() instead of waiting for the first change
// signal.
BillingCustomerArea::BillingCustomerArea(BillingNotifier& billing, BillingService& service, DatabaseService& database,
                                         Hooks hooks, QWidget* parent)
    : QWidget(parent), m_billing(billing), m_service(service), m_hooks(std::move(hooks)),
      m_controller(std::make_unique<CustomerSearchController>(service, billing, database))
{
    setObjectName(QStringLiteral("customerArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 0);

    // No customer: search field, progress, add button; results under them.
    m_searchBlock = new QWidget(this);
    m_searchBlock->setObjectName(QStringLiteral("customer_search"));
    auto* searchColumn = new QVBoxLayout(m_searchBlock);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    auto* fieldRow = new QHBoxLayout;
    m_field = new QLineEdit(m_searchBlock);
    m_field->setObjectName(QStringLiteral("customerSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Search Customer by name or phone..."));
    m_field->addAction(new QAction(posIcon(PosIcon::PersonSearch, AppColors::textGrey), QString(), m_field),
                       QLineEdit::LeadingPosition);
    m_field->installEventFilter(this);
    m_searching = new QProgressBar(m_searchBlock);
    m_searching->setObjectName(QStringLiteral("customerSearchProgress"));
    // A range of 0 to 0 turns the bar into a busy indicator, as the length of a search is not
    // known.
    m_searching->setRange(0, 0);
    m_searching->setTextVisible(false);
    m_searching->setFixedSize(40, 8);
    m_searching->hide();
    auto* add = new QPushButton(m_searchBlock);
    add->setIcon(posIcon(PosIcon::Add, AppColors::primary, 20));
    add->setIconSize(QSize(20, 20));
    add->setObjectName(QStringLiteral("addCustomerButton"));
    add->setToolTip(QStringLiteral("Add New Customer"));
    add->setFocusPolicy(Qt::NoFocus);
    add->setProperty("variant", QStringLiteral("stepper"));
    add->setFixedSize(QSize(40, 40));
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(m_searching);
    fieldRow->addWidget(add);
    searchColumn->addLayout(fieldRow);
    m_results = new QListWidget(m_searchBlock);
    m_results->setObjectName(QStringLiteral("customerResults"));
    // Without focus on the list, a click on a row leaves the keyboard in the search field, where
    // eventFilter() picks up the keys that move the highlight.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setMaximumHeight(200);
    m_results->hide();
    searchColumn->addWidget(m_results);
    column->addWidget(m_searchBlock);

    // A customer: the card.
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("selectedCustomerCard"));
    auto* card = new QHBoxLayout(m_card);
    card->setContentsMargins(0, 0, 0, 0);
    auto* person = new QLabel(m_card);
    person->setPixmap(posIcon(PosIcon::Person, AppColors::primary).pixmap(24, 24));
    auto* texts = new QVBoxLayout;
    // The customer's name and details are cut with "…" in a narrow window; the buttons stay whole.
    auto* name = new ElidedLabel(m_card);
    auto* details = new ElidedLabel(m_card);
    name->setMaxLines(1);
    details->setMaxLines(1);
    m_name = name;
    m_name->setObjectName(QStringLiteral("selectedCustomerName"));
    m_name->setStyleSheet(QStringLiteral("font-weight: bold; color: " CSS_PRIMARY_DARK ";"));
    m_details = details;
    m_details->setObjectName(QStringLiteral("selectedCustomerDetails"));
    m_details->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 12px;"));
    texts->addWidget(m_name);
    texts->addWidget(m_details);
    m_prescription = new QPushButton(m_card);
    m_prescription->setObjectName(QStringLiteral("prescriptionButton"));
    m_prescription->setFocusPolicy(Qt::NoFocus);
    auto* remove = new QPushButton(m_card);
    remove->setIcon(posIcon(PosIcon::Close, AppColors::red600, 18));
    remove->setIconSize(QSize(18, 18));
    remove->setObjectName(QStringLiteral("clearCustomerButton"));
    remove->setToolTip(QStringLiteral("Remove Customer"));
    remove->setProperty("variant", QStringLiteral("icon"));
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setFixedSize(QSize(32, 32));
    card->addWidget(person);
    card->addLayout(texts, 1);
    card->addWidget(m_prescription);
    card->addWidget(remove);
    column->addWidget(m_card);

    // textEdited fires for the user's typing only. The setText() in showResults() and the clear()
    // in eventFilter() therefore do not start another search.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_controller->onCustomerSearchChanged(text); });
    // Rows and results share their indexes because showResults() adds one row for each result, in
    // order. The "No customers found" row has index 0 while the results are empty, so the bounds
    // check turns it away.
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int index = m_results->row(item);
        const auto& results = m_controller->state().results;
        if (index >= 0 && index < int(results.size()))
            selectCustomer(results[index]);
    });
    connect(add, &QPushButton::clicked, this, &BillingCustomerArea::showAddCustomerPopup);
    connect(remove, &QPushButton::clicked, this, [this] { m_billing.clearCustomer(); });
    connect(m_prescription, &QPushButton::clicked, this, [this] { uploadPrescription(); });
    m_controller->onSelected = [this](const CustomerCreditCheck& check) { creditCheck(check); };
    connect(m_controller.get(), &StateNotifierBase::changed, this, &BillingCustomerArea::showResults);
    connect(&m_billing, &StateNotifierBase::changed, this, &BillingCustomerArea::showBill);
    // A press outside lands on some other widget, so only a filter on the application sees it. Qt
    // drops the filter by itself when this object is destroyed.
    qApp->installEventFilter(this); // taps outside the search region
    showBill();
}

// Placed here because CustomerSearchController is only forward-declared in the header and
// unique_ptr must see the whole class to delete it.
BillingCustomerArea::~BillingCustomerArea() = default;

// Runs on every change of the billing state, so it sets each widget outright and relies on nothing
// from the previous call. The search block and the card are never shown together. The prescription
// button is updated even while the card is hidden, so it is right as soon as a customer appears.
void BillingCustomerArea::showBill()
{
    const BillingState& s = m_billing.state();
    const bool selected = s.selectedCustomer.has_value();
    m_searchBlock->setVisible(!selected);
    m_card->setVisible(selected);
    if (selected) {
        // "Unknown" stands in for a missing name only; a name that is present but empty is shown
        // as it is.
        m_name->setText(s.selectedCustomer->name.value_or(QStringLiteral("Unknown")));
        const QString details = customerDetailLine(*s.selectedCustomer);
        m_details->setText(details);
        m_details->setVisible(!details.isEmpty());
    }
    // The count picks both the text and the colours: with 0 ids the button reads "Add
    // Prescription" in violet, with 2 it reads "2 Attached" in green.
    const int attached = int(s.prescriptionIds.size());
    if (attached == 0) {
        m_prescription->setText(QStringLiteral("Add Prescription"));
        m_prescription->setIcon(posIcon(PosIcon::Upload, AppColors::violet600, 16));
        m_prescription->setStyleSheet(tintedButton(QStringLiteral(CSS_VIOLET_600), QStringLiteral(CSS_VIOLET_50), QStringLiteral(CSS_VIOLET_200)));
    } else {
        m_prescription->setText(QString::number(attached) + QStringLiteral(" Attached"));
        m_prescription->setIcon(posIcon(PosIcon::Receipt, AppColors::emerald600, 16));
        m_prescription->setStyleSheet(tintedButton(QStringLiteral(CSS_EMERALD_600), QStringLiteral(CSS_EMERALD_50), QStringLiteral(CSS_EMERALD_200)));
    }
}

// Redraws the whole list from the controller's state, including when only the highlight has moved.
// Clearing the list also deletes the labels set as item widgets, so no pointer to a row may be
// kept between calls.
void BillingCustomerArea::showResults()
{
    const CustomerSearchState& s = m_controller->state();
    m_searching->setVisible(s.isSearching);
    // Setting the text moves the cursor to the end and clears the undo history, so it is done only
    // when the field and the controller differ, not after each keystroke.
    if (m_field->text() != m_controller->text())
        m_field->setText(m_controller->text()); // emptied by a choice or a tap outside
    m_results->clear();
    for (int i = 0; i < int(s.results.size()); ++i) {
        const Customer& customer = s.results[i];
        const QString details = customerDetailLine(customer);
        auto* item = new QListWidgetItem(m_results);
        // The label renders HTML, so the name and details are escaped; otherwise a "<" in a name
        // would be read as the start of a tag. Each part fills its own marker before they are
        // joined, so a "%1" inside a name is not replaced by the details.
        auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(customer.name.value_or(QStringLiteral("Unknown")).toHtmlEscaped()) +
                                 (details.isEmpty() ? QString()
                                                    : QStringLiteral("<br><span style='color:" CSS_TEXT_GREY "'>%1</span>")
                                                          .arg(details.toHtmlEscaped())));
        label->setObjectName(QStringLiteral("customerResultRow"));
        label->setTextFormat(Qt::RichText);
        label->setContentsMargins(8, 4, 8, 4);
        // The label covers its row. Letting the mouse through hands the click to the list, which
        // would not emit itemClicked otherwise.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A list does not size a row from its item widget, so the two-line label's height has to
        // be given to the item.
        item->setSizeHint(label->sizeHint());
        if (i == s.selectedIndex)
            item->setBackground(AppColors::blue100);
        m_results->setItemWidget(item, label);
    }
    // The notice needs a finished search and text still in the field, so it does not appear once
    // the field has been emptied. With no item flags the row can be neither selected nor clicked.
    if (s.results.empty() && s.nothingFound && !m_field->text().isEmpty()) {
        auto* item = new QListWidgetItem(QStringLiteral("No customers found"), m_results);
        item->setFlags(Qt::NoItemFlags);
        item->setTextAlignment(Qt::AlignCenter);
        item->setForeground(AppColors::textGrey);
    }
    m_results->setVisible(m_results->count() > 0);
    // A negative index means that no row is highlighted. The list has a height limit of 200
    // pixels, so a highlight moved by keyboard could otherwise leave the visible part.
    if (s.selectedIndex >= 0 && s.selectedIndex < m_results->count())
        m_results->scrollToItem(m_results->item(s.selectedIndex));
}

void BillingCustomerArea::selectCustomer(const Customer& customer)
{
    creditCheck(m_controller->selectCustomer(customer));
}

// Moves the focus on for every outcome, None included, and does so before a dialog or toast is
// shown. The hooks are optional, and calling an empty std::function would throw, hence the tests.
void BillingCustomerArea::creditCheck(const CustomerCreditCheck& check)
{
    if (m_hooks.focusMedicineSearch)
        m_hooks.focusMedicineSearch();
    switch (check.kind) {
    case CustomerCreditCheck::Kind::Dialog:
        if (m_hooks.showCreditLimitDialog)
            m_hooks.showCreditLimitDialog(check.name, check.creditLimit, check.outstanding);
        break;
    case CustomerCreditCheck::Kind::Warning:
        // This warning stays for 5 seconds; the other toasts of this widget use the default of 4.
        toast(check.warningText, AppNotificationType::Warning, QStringLiteral("Credit Limit Warning"),
              std::chrono::milliseconds(5000));
        break;
    case CustomerCreditCheck::Kind::None:
        break;
    }
}

void BillingCustomerArea::showAddCustomerPopup()
{
    // The outcome can arrive after this widget has gone, so the callback holds a guard instead of
    // a bare pointer and tests it before showing a toast.
    Guarded<BillingCustomerArea> self(this);
    AddCustomerDialog::launch(
        m_service, m_billing,
        [self](AddCustomerDialog::Outcome outcome, const QString& message) {
            if (!self)
                return;
            switch (outcome) {
            case AddCustomerDialog::Outcome::Missing:
                self->toast(message, AppNotificationType::Warning, std::nullopt);
                break;
            case AddCustomerDialog::Outcome::Created:
                self->toast(message, AppNotificationType::Success, std::nullopt);
                break;
            case AddCustomerDialog::Outcome::Failed:
                self->toast(message, AppNotificationType::Error, QStringLiteral("Error"));
                break;
            }
        },
        this);
}

// The picker hook runs before the first suspension, and a missing hook counts as nothing chosen.
// The path is a local of the coroutine, so it lives through the wait. After co_await the widget
// may no longer exist, which is why the rest goes through the guard and touches no member
// directly. A false result shows no toast here.
QCoro::Task<void> BillingCustomerArea::uploadPrescription()
{
    const QString path = m_hooks.pickImage ? m_hooks.pickImage() : QString();
    if (path.isEmpty())
        co_return;
    Guarded<BillingCustomerArea> self(this);
    const bool attached = co_await m_controller->attachPrescription(path);
    if (self && attached)
        self->toast(QStringLiteral("Prescription attached ✓"), AppNotificationType::Success, std::nullopt);
}

void BillingCustomerArea::toast(const QString& message, AppNotificationType type, std::optional<QString> title,
                                std::chrono::milliseconds duration)
{
    AppNotification::show(this, message, type, {.title = std::move(title), .duration = duration});
}

// Sees the events of the whole application, so it must return true only for a key that the
// controller has used up. Everything else goes to the base class, and a press that closes the
// search still reaches the widget under the mouse.
bool BillingCustomerArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is accepted so that the keypad's Enter works like the main one. Keys
        // with Shift, Ctrl or Alt stay with the field for selecting and editing. The second
        // argument is true for a fresh press and false for the repeats of a held key.
        if ((key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) &&
            m_controller->handleKey(key->key(), !key->isAutoRepeat()))
            return true;
    } else if (event->type() == QEvent::MouseButtonPress && m_searchBlock->isVisible() && watched->isWidgetType()) {
        // The same press is also delivered to the native window, which is not a widget; the type
        // check above leaves that delivery out.
        auto* press = static_cast<QMouseEvent*>(event);
        // The pressed widget can be anywhere, so both sides are compared in screen coordinates.
        // The region is the whole block, so a press on the add button or on a result does not
        // count as outside.
        const QRect region(m_searchBlock->mapToGlobal(QPoint(0, 0)), m_searchBlock->size());
        if (!region.contains(press->globalPosition().toPoint())) {
            if (m_field->hasFocus())
                m_field->clearFocus();
            // With no results and no text there is nothing to dismiss, so ordinary clicks around
            // the page leave the controller alone.
            if (!m_controller->state().results.empty() || !m_field->text().isEmpty()) {
                m_controller->tapOutside();
                m_field->clear();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvora
