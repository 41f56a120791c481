#include "features/customers/screens/customer_screen.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/customers/providers/customer_provider.h"
#include "features/customers/widgets/customer_cards.h"
#include "features/customers/widgets/customer_form_dialog.h"
#include "features/customers/widgets/customer_history_dialog.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/party_icons.h"
#include "widgets/page_window.h"
#include "widgets/party_list_parts.h"
#include "widgets/placeholder_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header band.
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("customerHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#customerHeader { background: #0D9488; }"));
    auto* band = new QVBoxLayout(header);
    band->setContentsMargins(20, 16, 20, 16);
    band->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* people = partyIconLabel("people", AppColors::white, 24, header);
    people->setFixedSize(44, 44);
    people->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 12px;"));
    top->addWidget(people);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Customers"), header);
    title->setFont(interFont(20, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("customerCount"));
    m_count->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    titles->addWidget(title);
    titles->addWidget(m_count);
    top->addLayout(titles, 1);
    auto* refresh = partyHeaderButton("refresh", QStringLiteral("Refresh"), false, header);
    refresh->setObjectName(QStringLiteral("customerRefresh"));
    auto* add = partyHeaderButton("add", QStringLiteral("Add Customer"), true, header);
    add->setObjectName(QStringLiteral("customerAdd"));
    top->addWidget(refresh);
    top->addWidget(add);
    band->addLayout(top);
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by name or phone number..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(QIcon(partyIcon(QStringLiteral("search"), AppColors::textGrey, 18)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: none; border-radius: 10px;"
                                           " padding: 0 10px; font-size: 14px; color: #111827; }"));
    band->addWidget(m_search);
    column->addWidget(header);

    // The list area in its states.
    auto* area = new QWidget(this);
    m_body = new QStackedLayout(area);
    m_busy = new QWidget(area);
    auto* busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addWidget(new BusyMark(m_busy, 32), 0, Qt::AlignCenter);

    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("customerError"));
    m_errorText->setStyleSheet(QStringLiteral("color: #374151; font-size: 14px;"));
    m_error = partyCentredState("error", AppColors::error, m_errorText, area);
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_error);
    retry->setObjectName(QStringLiteral("customerRetry"));
    retry->setStyleSheet(QStringLiteral("QPushButton { background: #0D9488; color: white; border: none;"
                                        " border-radius: 8px; padding: 8px 20px; font-weight: 600; }"));
    static_cast<QVBoxLayout*>(m_error->layout())->addWidget(retry, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout*>(m_error->layout())->addStretch(1);

    auto* emptyTitle = new QLabel(QStringLiteral("No customers found"));
    emptyTitle->setObjectName(QStringLiteral("customerEmpty"));
    emptyTitle->setStyleSheet(QStringLiteral("color: #374151; font-size: 16px; font-weight: 600;"));
    m_empty = partyCentredState("people", AppColors::hint, emptyTitle, area);
    m_emptyHint = new QLabel(m_empty);
    m_emptyHint->setObjectName(QStringLiteral("customerEmptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 13px;"));
    static_cast<QVBoxLayout*>(m_empty->layout())->addWidget(m_emptyHint);
    static_cast<QVBoxLayout*>(m_empty->layout())->addStretch(1);

    m_listArea = new QWidget(area);
    auto* listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 8, 0, 0);
    m_model = new CustomerListModel(this);
    m_list = new CustomerListView(m_model, m_listArea);
    listColumn->addWidget(m_list);

    // The selection bar, laid over the foot of the list.
    m_selectionBar = new QFrame(m_listArea);
    m_selectionBar->setObjectName(QStringLiteral("customerSelectionBar"));
    m_selectionBar->setStyleSheet(QStringLiteral("QFrame#customerSelectionBar { background: white;"
                                                 " border: 1px solid #E5E7EB; border-radius: 12px; }"));
    auto* bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(16, 8, 12, 8);
    m_selectedCount = new QLabel(m_selectionBar);
    m_selectedCount->setObjectName(QStringLiteral("customerSelectedCount"));
    m_selectedCount->setStyleSheet(QStringLiteral("font-weight: 600; color: #111827; border: none;"));
    bar->addWidget(m_selectedCount, 1);
    auto* selectAll = new QPushButton(QStringLiteral("Select All"), m_selectionBar);
    selectAll->setObjectName(QStringLiteral("customerSelectAll"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_selectionBar);
    cancel->setObjectName(QStringLiteral("customerSelectionCancel"));
    m_bulkDelete = new QPushButton(m_selectionBar);
    m_bulkDelete->setObjectName(QStringLiteral("customerBulkDelete"));
    m_bulkDelete->setIcon(QIcon(partyIcon(QStringLiteral("delete"), AppColors::white, 16)));
    m_bulkDelete->setStyleSheet(kPartyDeleteButtonStyle);
    bar->addWidget(selectAll);
    bar->addWidget(cancel);
    bar->addWidget(m_bulkDelete);
    m_selectionBar->hide();

    m_body->addWidget(m_busy);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_listArea);
    column->addWidget(area, 1);

    const auto list = [this]() -> CustomerListNotifier& { return m_scope.read(customerListProvider); };
    connect(refresh, &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(retry, &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(add, &QPushButton::clicked, this, [this] { showCustomerForm(nullptr); });
    connect(m_search, &QLineEdit::textChanged, this, [list](const QString& text) { list().search(text); });
    connect(selectAll, &QPushButton::clicked, this, [list] { list().selectAll(); });
    connect(cancel, &QPushButton::clicked, this, [list] { list().clearSelection(); });
    connect(m_bulkDelete, &QPushButton::clicked, this, [this] { confirmBulkDelete(); });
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

void CustomerScreen::render(const CustomerListState& s)
{
    m_count->setText(QStringLiteral("%1 customers loaded").arg(s.items.size()));
    const bool none = s.items.empty();
    if (none)
        m_model->show({}, false, {}, s.isSelectionMode);
    if (none && s.isLoading)
        m_body->setCurrentWidget(m_busy);
    else if (none && s.errorMessage) {
        m_errorText->setText(*s.errorMessage);
        m_body->setCurrentWidget(m_error);
    } else if (none) {
        m_emptyHint->setText(s.searchQuery.isEmpty() ? QStringLiteral("Add your first customer to get started")
                                                     : QStringLiteral("Try a different search term"));
        m_body->setCurrentWidget(m_empty);
    } else {
        const int scroll = m_list->verticalScrollBar()->value();
        const QModelIndex current = m_list->currentIndex();
        m_model->show(s.items, s.isLoading, s.selectedIds, s.isSelectionMode);
        // Laid out now, so that the place the user scrolled to can be kept.
        m_list->doItemsLayout();
        if (current.isValid() && current.row() < m_model->customerCount())
            m_list->setCurrentIndex(m_model->index(current.row()));
        m_list->verticalScrollBar()->setValue(scroll);
        m_body->setCurrentWidget(m_listArea);
    }
    m_list->setBottomMargin(s.isSelectionMode ? 80 : 16);
    const bool barShown = s.isSelectionMode && !s.selectedIds.isEmpty();
    m_selectedCount->setText(QStringLiteral("%1 selected").arg(s.selectedIds.size()));
    m_bulkDelete->setText(QStringLiteral("Delete (%1)").arg(s.selectedIds.size()));
    m_selectionBar->setVisible(barShown);
    if (barShown) {
        placeSelectionBar();
        m_selectionBar->raise();
    }
}

void CustomerScreen::placeSelectionBar()
{
    const QRect area = m_listArea->rect();
    const int height = m_selectionBar->sizeHint().height();
    m_selectionBar->setGeometry(16, area.height() - height - 12, area.width() - 32, height);
}

void CustomerScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_selectionBar->isVisible())
        placeSelectionBar();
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
                    QStringLiteral("Ledger & Analytics"), this, [this, customer] { openLedger(customer); });
    menu->addAction(QIcon(partyIcon(QStringLiteral("history"), AppColors::textSecondary, 16)),
                    QStringLiteral("View History"), this, [this, customer] { showCustomerHistory(customer); });
    menu->addAction(QIcon(partyIcon(QStringLiteral("edit"), AppColors::textSecondary, 16)), QStringLiteral("Edit"),
                    this, [this, customer] { showCustomerForm(&customer); });
    menu->addAction(QIcon(partyIcon(QStringLiteral("delete"), AppColors::error, 16)), QStringLiteral("Delete"), this,
                    [this, customer] { confirmDelete(customer); });
    const QRect button = m_list->cardGeometry(row).menu;
    menu->popup(m_list->viewport()->mapToGlobal(button.bottomLeft()));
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
    PageWindow::open(new PlaceholderPage(title), title, this);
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
