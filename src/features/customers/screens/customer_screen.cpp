#include "features/premium_ledgers/screens/ledger_screens.h"
#include "core/widgets/plain_text_labels.h"
#include "features/customers/screens/customer_screen.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/customers/providers/customer_provider.h"
#include "features/customers/widgets/customer_cards.h"
#include "features/customers/widgets/customer_form_dialog.h"
#include "features/customers/widgets/customer_history_dialog.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/party_icons.h"
#include "widgets/page_window.h"
#include "widgets/party_list_frame.h"
#include "widgets/party_list_parts.h"
#include "widgets/plain_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelvora {

namespace {

QString customerName(const Customer& c)
{
    return c.name.value_or(QString());
}

} // namespace

CustomerScreen::CustomerScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("customerScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#customerScreen { background: #F5F7FA; }"));
    m_model = new CustomerListModel(this);
    m_list = new CustomerListView(m_model);
    PartyListTexts texts;
    texts.party = QStringLiteral("customer");
    texts.icon = "people";
    texts.title = QStringLiteral("Customers");
    texts.searchHint = QStringLiteral("Search by name or phone number...");
    texts.addLabel = QStringLiteral("Add Customer");
    texts.refresh = true;
    texts.emptyTitle = QStringLiteral("No customers found");
    m_frame = new PartyListFrame(texts, m_list, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);

    const auto list = [this]() -> CustomerListNotifier& { return m_scope.read(customerListProvider); };
    connect(m_frame->refreshButton(), &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(m_frame->retryButton(), &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(m_frame->addButton(), &QPushButton::clicked, this, [this] { showCustomerForm(nullptr); });
    connect(m_frame->searchField(), &QLineEdit::textChanged, this, [list](const QString& text) { list().search(text); });
    connect(m_frame->selectAllButton(), &QPushButton::clicked, this, [list] { list().selectAll(); });
    connect(m_frame->cancelSelectionButton(), &QPushButton::clicked, this, [list] { list().clearSelection(); });
    connect(m_frame->bulkDeleteButton(), &QPushButton::clicked, this, [this] { confirmBulkDelete(); });
    connect(m_list, &CustomerListView::partClicked, this, &CustomerScreen::onPart);
    connect(m_list, &CardListView::longPressed, this, &CustomerScreen::onLongPress);
    connect(m_list, &CardListView::scrolled, this, [this, list](int pixelsToEnd) {
        const CustomerListState& s = list().state();
        if (pixelsToEnd <= nextPageDistance && !s.isLoading && s.hasMore)
            list().loadNextPage();
    });

    m_follower = HolderFollower::follow(
        m_scope, customerListProvider, [this](const CustomerListState& s) { render(s); }, this);
}

QLineEdit* CustomerScreen::searchField() const
{
    return m_frame->searchField();
}

QLabel* CustomerScreen::countLabel() const
{
    return m_frame->countLabel();
}

void CustomerScreen::render(const CustomerListState& s)
{
    m_frame->countLabel()->setText(QStringLiteral("%1 customers loaded").arg(s.items.size()));
    const bool none = s.items.empty();
    if (none)
        m_model->show({}, false, {}, s.isSelectionMode);
    if (none && s.isLoading) {
        m_frame->showBusy();
    } else if (none && s.errorMessage) {
        m_frame->showError(*s.errorMessage);
    } else if (none) {
        m_frame->showEmpty(s.searchQuery.isEmpty() ? QStringLiteral("Add your first customer to get started")
                                                   : QStringLiteral("Try a different search term"));
    } else {
        const int scroll = m_list->verticalScrollBar()->value();
        const QModelIndex current = m_list->currentIndex();
        m_model->show(s.items, s.isLoading, s.selectedIds, s.isSelectionMode);
        // Laid out now, so that the place the user scrolled to can be kept.
        m_list->doItemsLayout();
        if (current.isValid() && current.row() < m_model->customerCount())
            m_list->setCurrentIndex(m_model->index(current.row()));
        m_list->verticalScrollBar()->setValue(scroll);
        m_frame->showList();
    }
    m_frame->showSelection(s.isSelectionMode, int(s.selectedIds.size()));
}

void CustomerScreen::onPart(int row, CustomerCardPart part)
{
    if (row < 0 || row >= m_model->customerCount())
        return;
    const Customer customer = m_model->customer(row);
    CustomerListNotifier& list = m_scope.read(customerListProvider);
    switch (part) {
    case CustomerCardPart::Checkbox:
        list.toggleSelection(customer.id.value_or(QString()));
        break;
    case CustomerCardPart::Menu:
        showMenu(row);
        break;
    case CustomerCardPart::Card:
        if (list.state().isSelectionMode)
            list.toggleSelection(customer.id.value_or(QString()));
        else
            showCustomerHistory(customer);
        break;
    case CustomerCardPart::None:
        break;
    }
}

void CustomerScreen::onLongPress(int row)
{
    if (row < 0 || row >= m_model->customerCount())
        return;
    CustomerListNotifier& list = m_scope.read(customerListProvider);
    if (list.state().isSelectionMode)
        return;
    list.toggleSelectionMode();
    list.toggleSelection(m_model->customer(row).id.value_or(QString()));
}

void CustomerScreen::showMenu(int row)
{
    const Customer customer = m_model->customer(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("customerMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QIcon(partyIcon(QStringLiteral("ledger"), AppColors::textSecondary, 16)),
                    literalText(QStringLiteral("Ledger & Analytics")), this, [this, customer] { openLedger(customer); });
    menu->addAction(QIcon(partyIcon(QStringLiteral("history"), AppColors::textSecondary, 16)),
                    QStringLiteral("View History"), this, [this, customer] { showCustomerHistory(customer); });
    menu->addAction(QIcon(partyIcon(QStringLiteral("edit"), AppColors::textSecondary, 16)), QStringLiteral("Edit"),
                    this, [this, customer] { showCustomerForm(&customer); });
    menu->addAction(QIcon(partyIcon(QStringLiteral("delete"), AppColors::error, 16)), QStringLiteral("Delete"), this,
                    [this, customer] { confirmDelete(customer); });
    popupUnder(menu, m_list->viewport(), m_list->cardGeometry(row).menu);
}

void CustomerScreen::showCustomerHistory(const Customer& customer)
{
    CustomerHistoryDialog::open(m_scope, customer, this);
}

void CustomerScreen::showCustomerForm(const Customer* customer)
{
    CustomerFormDialog::open(m_scope, customer ? std::optional(*customer) : std::nullopt, this);
}

void CustomerScreen::openLedger(const Customer& customer)
{
    const QString title = customerName(customer) + QStringLiteral(" - Ledger & Analytics");
    PageWindow::open(new CustomerLedgerScreen(m_scope, customer.id.value_or(QString()), customerName(customer)), title, this);
}

QCoro::Task<void> CustomerScreen::confirmDelete(Customer customer)
{
    const Guarded<CustomerScreen> self(this);
    ConfirmText text;
    text.title = QStringLiteral("Delete Customer");
    text.message = QStringLiteral("Are you sure you want to delete \"%1\"?\n\nThis action cannot be undone.")
                       .arg(customerName(customer));
    text.confirmLabel = QStringLiteral("Delete");
    text.confirmStyle = kPartyDeleteButtonStyle;
    text.objectName = QStringLiteral("deleteCustomerDialog");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    if (!self || !yes)
        co_return;
    const Guarded<CustomerFormNotifier> form(&m_scope.read(customerFormProvider));
    const bool deleted = co_await form->deleteCustomer(customer.id.value_or(QString()));
    if (!self)
        co_return;
    if (deleted) {
        m_scope.read(customerListProvider).loadFirstPage();
        AppNotification::show(this, QStringLiteral("\"%1\" deleted").arg(customerName(customer)),
                              AppNotificationType::Success);
    } else if (form && form->state().errorMessage) {
        AppNotification::show(this, *form->state().errorMessage, AppNotificationType::Error,
                              {.title = QStringLiteral("Error")});
    }
}

QCoro::Task<void> CustomerScreen::confirmBulkDelete()
{
    const Guarded<CustomerScreen> self(this);
    const int asked = int(m_scope.read(customerListProvider).state().selectedIds.size());
    ConfirmText text;
    text.title = QStringLiteral("Delete Selected Customers");
    text.message = QStringLiteral("Are you sure you want to delete %1 customer(s)? This action cannot be undone.")
                       .arg(asked);
    text.confirmLabel = QStringLiteral("Delete %1").arg(asked);
    text.confirmStyle = kPartyDeleteButtonStyle;
    text.objectName = QStringLiteral("deleteCustomersDialog");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    if (!self || !yes)
        co_return;
    const QList<QString> ids = m_scope.read(customerListProvider).state().selectedIds.values();
    CustomerFormNotifier& form = m_scope.read(customerFormProvider);
    // Every deletion starts at once; only how many worked matters.
    std::vector<QCoro::Task<bool>> deletions;
    deletions.reserve(size_t(ids.size()));
    for (const QString& id : ids)
        deletions.push_back(form.deleteCustomer(id));
    int deleted = 0;
    for (QCoro::Task<bool>& deletion : deletions)
        deleted += (co_await deletion) ? 1 : 0;
    if (!self)
        co_return;
    CustomerListNotifier& list = m_scope.read(customerListProvider);
    list.clearSelection();
    list.loadFirstPage();
    const QString message = QStringLiteral("Successfully deleted %1 of %2 customer(s).").arg(deleted).arg(ids.size());
    AppNotification::show(this, message,
                          deleted == ids.size() ? AppNotificationType::Success : AppNotificationType::Warning);
}

} // namespace kelvora
