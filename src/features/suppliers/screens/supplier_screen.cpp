#include "features/suppliers/screens/supplier_screen.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "features/suppliers/providers/supplier_provider.h"
#include "features/suppliers/widgets/supplier_cards.h"
#include "features/suppliers/widgets/supplier_form_dialog.h"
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

SupplierScreen::SupplierScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("supplierScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#supplierScreen { background: #F5F7FA; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header band.
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("supplierHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#supplierHeader { background: #0D9488; }"));
    auto* band = new QVBoxLayout(header);
    band->setContentsMargins(20, 16, 20, 16);
    band->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* business = partyIconLabel("business", AppColors::white, 24, header);
    business->setFixedSize(44, 44);
    business->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.18); border-radius: 12px;"));
    top->addWidget(business);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Suppliers"), header);
    title->setFont(interFont(20, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("supplierCount"));
    m_count->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    titles->addWidget(title);
    titles->addWidget(m_count);
    top->addLayout(titles, 1);
    auto* add = partyHeaderButton("add", QStringLiteral("Add Supplier"), true, header);
    add->setObjectName(QStringLiteral("supplierAdd"));
    top->addWidget(add);
    band->addLayout(top);
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("supplierSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search suppliers by name, phone, GST..."));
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
    m_errorText->setObjectName(QStringLiteral("supplierError"));
    m_errorText->setStyleSheet(QStringLiteral("color: #374151; font-size: 14px;"));
    m_error = partyCentredState("error", AppColors::error, m_errorText, area);
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_error);
    retry->setObjectName(QStringLiteral("supplierRetry"));
    retry->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #0D9488; border: 1px solid #0D9488;"
                                        " border-radius: 8px; padding: 8px 20px; font-weight: 600; }"));
    static_cast<QVBoxLayout*>(m_error->layout())->addWidget(retry, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout*>(m_error->layout())->addStretch(1);

    auto* emptyTitle = new QLabel(QStringLiteral("No suppliers yet"));
    emptyTitle->setObjectName(QStringLiteral("supplierEmpty"));
    emptyTitle->setStyleSheet(QStringLiteral("color: #374151; font-size: 16px; font-weight: 600;"));
    m_empty = partyCentredState("business", AppColors::hint, emptyTitle, area);
    auto* emptyHint = new QLabel(QStringLiteral("Add your first supplier to get started"), m_empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 13px;"));
    static_cast<QVBoxLayout*>(m_empty->layout())->addWidget(emptyHint);
    static_cast<QVBoxLayout*>(m_empty->layout())->addStretch(1);

    m_listArea = new QWidget(area);
    auto* listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 8, 0, 0);
    m_model = new SupplierListModel(this);
    m_list = new SupplierListView(m_model, m_listArea);
    listColumn->addWidget(m_list);

    // The selection bar, laid over the foot of the list.
    m_selectionBar = new QFrame(m_listArea);
    m_selectionBar->setObjectName(QStringLiteral("supplierSelectionBar"));
    m_selectionBar->setStyleSheet(QStringLiteral("QFrame#supplierSelectionBar { background: white;"
                                                 " border: 1px solid #E5E7EB; border-radius: 12px; }"));
    auto* bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(16, 8, 12, 8);
    m_selectedCount = new QLabel(m_selectionBar);
    m_selectedCount->setObjectName(QStringLiteral("supplierSelectedCount"));
    m_selectedCount->setStyleSheet(QStringLiteral("font-weight: 600; color: #111827; border: none;"));
    bar->addWidget(m_selectedCount, 1);
    auto* selectAll = new QPushButton(QStringLiteral("Select All"), m_selectionBar);
    selectAll->setObjectName(QStringLiteral("supplierSelectAll"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_selectionBar);
    cancel->setObjectName(QStringLiteral("supplierSelectionCancel"));
    m_bulkDelete = new QPushButton(m_selectionBar);
    m_bulkDelete->setObjectName(QStringLiteral("supplierBulkDelete"));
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

    const auto list = [this]() -> SupplierListNotifier& { return m_scope.read(supplierListProvider); };
    connect(retry, &QPushButton::clicked, this, [list] { list().loadFirstPage(); });
    connect(add, &QPushButton::clicked, this, [this] { showAddEditDialog(nullptr); });
    connect(m_search, &QLineEdit::textChanged, this, [list](const QString& text) { list().search(text); });
    connect(selectAll, &QPushButton::clicked, this, [list] { list().selectAll(); });
    connect(cancel, &QPushButton::clicked, this, [list] { list().clearSelection(); });
    connect(m_bulkDelete, &QPushButton::clicked, this, [this] { confirmBulkDelete(); });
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

void SupplierScreen::render(const SupplierListState& s)
{
    m_count->setText(QStringLiteral("%1 suppliers loaded").arg(s.items.size()));
    const bool none = s.items.empty();
    if (none)
        m_model->show({}, false, {}, s.isSelectionMode);
    if (none && s.isLoading)
        m_body->setCurrentWidget(m_busy);
    else if (none && s.errorMessage) {
        m_errorText->setText(*s.errorMessage);
        m_body->setCurrentWidget(m_error);
    } else if (none) {
        m_body->setCurrentWidget(m_empty);
    } else {
        const int scroll = m_list->verticalScrollBar()->value();
        const QModelIndex current = m_list->currentIndex();
        m_model->show(s.items, s.isLoading, s.selectedIds, s.isSelectionMode);
        m_list->doItemsLayout();
        if (current.isValid() && current.row() < m_model->supplierCount())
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

void SupplierScreen::placeSelectionBar()
{
    const QRect area = m_listArea->rect();
    const int height = m_selectionBar->sizeHint().height();
    m_selectionBar->setGeometry(16, area.height() - height - 12, area.width() - 32, height);
}

void SupplierScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_selectionBar->isVisible())
        placeSelectionBar();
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
                    QStringLiteral("Ledger & Analytics"), this, [this, supplier] { openLedger(supplier); });
    menu->addAction(QIcon(partyIcon(QStringLiteral("edit"), AppColors::textSecondary, 16)), QStringLiteral("Edit"),
                    this, [this, supplier] { showAddEditDialog(&supplier); });
    menu->addAction(QIcon(partyIcon(supplier.isActive ? QStringLiteral("close") : QStringLiteral("verified"),
                                    AppColors::textSecondary, 16)),
                    supplier.isActive ? QStringLiteral("Deactivate") : QStringLiteral("Activate"), this,
                    [this, supplier] { toggleActive(supplier); });
    menu->addSeparator();
    menu->addAction(QIcon(partyIcon(QStringLiteral("delete"), AppColors::error, 16)), QStringLiteral("Delete"), this,
                    [this, supplier] { confirmDelete(supplier); });
    const QRect button = m_list->cardGeometry(row).menu;
    menu->popup(m_list->viewport()->mapToGlobal(button.bottomLeft()));
}

void SupplierScreen::showAddEditDialog(const SupplierResponse* supplier)
{
    SupplierFormDialog::open(m_scope, supplier ? std::optional(*supplier) : std::nullopt, this);
}

void SupplierScreen::openLedger(const SupplierResponse& supplier)
{
    const QString title = supplier.name + QStringLiteral(" - Ledger & Analytics");
    PageWindow::open(new PlaceholderPage(title), title, this);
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
