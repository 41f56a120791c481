#include "features/premium_ledgers/screens/ledger_screens.h"
#include "core/widgets/plain_text_labels.h"
#include "features/suppliers/screens/supplier_screen.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/suppliers/providers/supplier_provider.h"
#include "features/suppliers/widgets/supplier_cards.h"
#include "features/suppliers/widgets/supplier_form_dialog.h"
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

SupplierScreen::SupplierScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("supplierScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#supplierScreen { background: #F5F7FA; }"));
    m_model = new SupplierListModel(this);
    m_list = new SupplierListView(m_model);
    PartyListTexts texts;
    texts.party = QStringLiteral("supplier");
    texts.icon = "business";
    texts.title = QStringLiteral("Suppliers");
    texts.searchHint = QStringLiteral("Search suppliers by name, phone, GST...");
    texts.addLabel = QStringLiteral("Add Supplier");
    texts.emptyTitle = QStringLiteral("No suppliers yet");
    texts.outlinedRetry = true;
    m_frame = new PartyListFrame(texts, m_list, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);

    const auto list = [this]() -> SupplierListNotifier& { return m_scope.read(supplierListProvider); };
    connect(m_frame->retryButton(), &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(m_frame->addButton(), &QPushButton::clicked, this, [this] { showAddEditDialog(nullptr); });
    connect(m_frame->searchField(), &QLineEdit::textChanged, this, [list](const QString& text) { list().search(text); });
    connect(m_frame->selectAllButton(), &QPushButton::clicked, this, [list] { list().selectAll(); });
    connect(m_frame->cancelSelectionButton(), &QPushButton::clicked, this, [list] { list().clearSelection(); });
    connect(m_frame->bulkDeleteButton(), &QPushButton::clicked, this, [this] { confirmBulkDelete(); });
    connect(m_list, &SupplierListView::partClicked, this, &SupplierScreen::onPart);
    connect(m_list, &CardListView::longPressed, this, &SupplierScreen::onLongPress);
    connect(m_list, &CardListView::scrolled, this, [this, list](int pixelsToEnd) {
        const SupplierListState& s = list().state();
        if (pixelsToEnd <= nextPageDistance && !s.isLoading && s.hasMore)
            list().loadNextPage();
    });

    // Every outcome of this tab's form holder (this screen's changes and the dialog's saves) as a toast.
    SupplierFormNotifier& form = m_scope.read(supplierFormProvider);
    connect(&form, &StateNotifierBase::changed, this, &SupplierScreen::showFormMessages);

    m_follower = HolderFollower::follow(
        m_scope, supplierListProvider, [this](const SupplierListState& s) { render(s); }, this);
}

void SupplierScreen::showFormMessages()
{
    const SupplierFormState& s = m_scope.read(supplierFormProvider).state();
    if (s.successMessage)
        AppNotification::show(this, *s.successMessage, AppNotificationType::Success);
    if (s.errorMessage)
        AppNotification::show(this, *s.errorMessage, AppNotificationType::Error, {.title = QStringLiteral("Error")});
}

QLineEdit* SupplierScreen::searchField() const
{
    return m_frame->searchField();
}

QLabel* SupplierScreen::countLabel() const
{
    return m_frame->countLabel();
}

void SupplierScreen::render(const SupplierListState& s)
{
    m_frame->countLabel()->setText(QStringLiteral("%1 suppliers loaded").arg(s.items.size()));
    const bool none = s.items.empty();
    if (none)
        m_model->show({}, false, {}, s.isSelectionMode);
    if (none && s.isLoading) {
        m_frame->showBusy();
    } else if (none && s.errorMessage) {
        m_frame->showError(*s.errorMessage);
    } else if (none) {
        m_frame->showEmpty(QStringLiteral("Add your first supplier to get started"));
    } else {
        const int scroll = m_list->verticalScrollBar()->value();
        const QModelIndex current = m_list->currentIndex();
        m_model->show(s.items, s.isLoading, s.selectedIds, s.isSelectionMode);
        m_list->doItemsLayout();
        if (current.isValid() && current.row() < m_model->supplierCount())
            m_list->setCurrentIndex(m_model->index(current.row()));
        m_list->verticalScrollBar()->setValue(scroll);
        m_frame->showList();
    }
    m_frame->showSelection(s.isSelectionMode, int(s.selectedIds.size()));
}

void SupplierScreen::onPart(int row, SupplierCardPart part)
{
    if (row < 0 || row >= m_model->supplierCount())
        return;
    const QString id = m_model->supplier(row).id;
    SupplierListNotifier& list = m_scope.read(supplierListProvider);
    switch (part) {
    case SupplierCardPart::Checkbox:
        list.toggleSelection(id);
        break;
    case SupplierCardPart::Menu:
        showMenu(row);
        break;
    case SupplierCardPart::Card:
        if (list.state().isSelectionMode)
            list.toggleSelection(id);
        break;
    case SupplierCardPart::None:
        break;
    }
}

void SupplierScreen::onLongPress(int row)
{
    if (row < 0 || row >= m_model->supplierCount())
        return;
    SupplierListNotifier& list = m_scope.read(supplierListProvider);
    if (list.state().isSelectionMode)
        return;
    list.toggleSelectionMode();
    list.toggleSelection(m_model->supplier(row).id);
}

void SupplierScreen::showMenu(int row)
{
    const SupplierResponse supplier = m_model->supplier(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("supplierMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QIcon(partyIcon(QStringLiteral("ledger"), AppColors::textSecondary, 16)),
                    literalText(QStringLiteral("Ledger & Analytics")), this, [this, supplier] { openLedger(supplier); });
    menu->addAction(QIcon(partyIcon(QStringLiteral("edit"), AppColors::textSecondary, 16)), QStringLiteral("Edit"),
                    this, [this, supplier] { showAddEditDialog(&supplier); });
    menu->addAction(QIcon(partyIcon(supplier.isActive ? QStringLiteral("close") : QStringLiteral("verified"),
                                    AppColors::textSecondary, 16)),
                    supplier.isActive ? QStringLiteral("Deactivate") : QStringLiteral("Activate"), this,
                    [this, supplier] { toggleActive(supplier); });
    menu->addSeparator();
    menu->addAction(QIcon(partyIcon(QStringLiteral("delete"), AppColors::error, 16)), QStringLiteral("Delete"), this,
                    [this, supplier] { confirmDelete(supplier); });
    popupUnder(menu, m_list->viewport(), m_list->cardGeometry(row).menu);
}

void SupplierScreen::showAddEditDialog(const SupplierResponse* supplier)
{
    SupplierFormDialog::open(m_scope, supplier ? std::optional(*supplier) : std::nullopt, this);
}

void SupplierScreen::openLedger(const SupplierResponse& supplier)
{
    const QString title = supplier.name + QStringLiteral(" - Ledger & Analytics");
    PageWindow::open(new SupplierLedgerScreen(m_scope, supplier.id, supplier.name), title, this);
}

QCoro::Task<void> SupplierScreen::toggleActive(SupplierResponse supplier)
{
    const Guarded<SupplierScreen> self(this);
    UpdateSupplierRequest change;
    change.isActive = !supplier.isActive;
    const Guarded<SupplierFormNotifier> form(&m_scope.read(supplierFormProvider));
    const bool saved = co_await form->updateSupplier(supplier.id, std::move(change));
    if (self && saved)
        m_scope.read(supplierListProvider).loadFirstPage();
}

QCoro::Task<void> SupplierScreen::confirmDelete(SupplierResponse supplier)
{
    const Guarded<SupplierScreen> self(this);
    ConfirmText text;
    text.title = QStringLiteral("Delete Supplier");
    text.message = QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(supplier.name);
    text.confirmLabel = QStringLiteral("Delete");
    text.confirmStyle = kPartyDeleteButtonStyle;
    text.objectName = QStringLiteral("deleteSupplierDialog");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    if (!self || !yes)
        co_return;
    const Guarded<SupplierFormNotifier> form(&m_scope.read(supplierFormProvider));
    const bool deleted = co_await form->deleteSupplier(supplier.id);
    if (self && deleted)
        m_scope.read(supplierListProvider).loadFirstPage();
}

QCoro::Task<void> SupplierScreen::confirmBulkDelete()
{
    const Guarded<SupplierScreen> self(this);
    ProviderContainer& scope = m_scope;
    const int asked = int(scope.read(supplierListProvider).state().selectedIds.size());
    ConfirmText text;
    text.title = QStringLiteral("Delete Selected Suppliers");
    text.message = QStringLiteral("Are you sure you want to delete %1 supplier(s)? This action cannot be undone.")
                       .arg(asked);
    text.confirmLabel = QStringLiteral("Delete %1").arg(asked);
    text.confirmStyle = kPartyDeleteButtonStyle;
    text.objectName = QStringLiteral("deleteSuppliersDialog");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    if (!self || !yes)
        co_return;
    const QList<QString> ids = scope.read(supplierListProvider).state().selectedIds.values();
    const Guarded<SupplierFormNotifier> form(&scope.read(supplierFormProvider));
    // Every deletion starts at once; only how many worked matters.
    std::vector<QCoro::Task<bool>> deletions;
    deletions.reserve(size_t(ids.size()));
    for (const QString& id : ids)
        deletions.push_back(form->deleteSupplier(id));
    int deleted = 0;
    for (QCoro::Task<bool>& deletion : deletions)
        deleted += (co_await deletion) ? 1 : 0;
    if (!self)
        co_return;
    SupplierListNotifier& list = scope.read(supplierListProvider);
    list.clearSelection();
    list.loadFirstPage();
    const QString message = QStringLiteral("Successfully deleted %1 of %2 supplier(s).").arg(deleted).arg(ids.size());
    AppNotification::show(this, message,
                          deleted == ids.size() ? AppNotificationType::Success : AppNotificationType::Warning);
}

} // namespace kelvora
