/*
 * Shows the category and manufacturer masters under two tabs, one of which exists at a time. A tab
 * holds no list data beyond what it draws: it follows its list's holder, turns every state into
 * rows and redraws from that. Searching, paging, saving and deleting go the other way, as calls on
 * the holder, and their outcome comes back through the followed state. Each action branches on the
 * tab's kind, because the two lists have separate holders and request types.
 */
#include "features/premium_ledgers/screens/ledger_screens.h"
#include "features/master_data/screens/master_data_screen.h"

#include "core/container/holder_follower.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "features/master_data/providers/master_list_provider.h"
#include "features/master_data/widgets/master_cards.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/party_icons.h"
#include "widgets/page_window.h"
#include "widgets/party_list_parts.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace kelvora {

// What one drawing needs, in a form common to both masters, so that render has no branch for the
// kind.
struct MasterDataTab::View {
    std::vector<MasterCardRow> rows;
    bool isLoading = false;
    std::optional<QString> error;
    int total = 0;
    int currentPage = 1;
    int totalPages = 0;
};

namespace {

// The card's line is the description; without one it tells the count, so an undescribed category
// with 12 medicines reads "12 medicines".
MasterCardRow rowOf(const CategoryResponse& c)
{
    MasterCardRow r{c.id, c.name, c.isActive, c.medicineCount, c.description, {}};
    if (r.line.isEmpty())
        r.line = QStringLiteral("%1 medicines").arg(c.medicineCount);
    return r;
}

// The line stays empty and the contact data goes into icon and text pairs. Blank ones are skipped:
// a manufacturer with only a phone gets a single pair. The address is not shown on the card.
MasterCardRow rowOf(const ManufacturerResponse& m)
{
    MasterCardRow r{m.id, m.name, m.isActive, m.medicineCount, QString(), {}};
    for (const auto& [icon, text] : {std::pair{"person", m.contactPerson}, {"phone", m.phone}, {"email", m.email}})
        if (!text.isEmpty())
            r.details.emplace_back(icon, text);
    return r;
}

// What the entry dialog starts with for an entry of the page.
MasterEntryDialog::Texts textsOf(const CategoryResponse& c)
{
    return {{QStringLiteral("name"), c.name}, {QStringLiteral("description"), c.description}};
}

// These keys must match the ones saveEntry looks up, since a key that is not found there reads as
// an empty text.
MasterEntryDialog::Texts textsOf(const ManufacturerResponse& m)
{
    return {{QStringLiteral("name"), m.name},
            {QStringLiteral("contactPerson"), m.contactPerson},
            {QStringLiteral("phone"), m.phone},
            {QStringLiteral("email"), m.email},
            {QStringLiteral("address"), m.address}};
}

QString text(const MasterEntryDialog::Texts& texts, const char* key)
{
    const auto it = texts.find(QString::fromLatin1(key));
    return it == texts.end() ? QString() : it->second;
}

// Creates or (with an id) updates an entry through its list's holder; whether it worked.
QCoro::Task<bool> saveEntry(ProviderContainer* scope, MasterKind kind, std::optional<QString> id,
                            MasterEntryDialog::Texts t)
{
    // The scope, the id and the texts are taken apart from the tab, so the save does not touch the
    // widget that started it.
    if (kind == MasterKind::category) {
        CategoryListNotifier& list = scope->read(categoryListProvider);
        if (id) {
            UpdateCategoryRequest r;
            // Every text is set, even an unchanged or empty one, so emptying the description in
            // the dialog sends "" and clears it. `isActive` stays unset and is therefore left out,
            // which keeps the entry's active state as it is.
            r.name = text(t, "name");
            r.description = text(t, "description");
            co_return co_await list.updateCategory(*id, std::move(r));
        }
        AddCategoryRequest r{text(t, "name"), text(t, "description")};
        co_return co_await list.createCategory(std::move(r));
    }
    ManufacturerListNotifier& list = scope->read(manufacturerListProvider);
    if (id) {
        UpdateManufacturerRequest r;
        r.name = text(t, "name");
        r.contactPerson = text(t, "contactPerson");
        r.phone = text(t, "phone");
        r.email = text(t, "email");
        r.address = text(t, "address");
        co_return co_await list.updateManufacturer(*id, std::move(r));
    }
    // The values are matched by position, so their order must follow the members of
    // AddManufacturerRequest; all are QStrings, and a swap would compile.
    AddManufacturerRequest r{text(t, "name"), text(t, "contactPerson"), text(t, "phone"), text(t, "email"),
                             text(t, "address")};
    co_return co_await list.createManufacturer(std::move(r));
}

} // namespace

// Builds all widgets first and starts following the holder last, because a state that arrives is
// drawn by render, which uses the labels, the stack, the model and the pager.
MasterDataTab::MasterDataTab(ProviderContainer& scope, MasterKind kind, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_kind(kind)
{
    const bool category = kind == MasterKind::category;
    setObjectName(category ? QStringLiteral("categoriesTab") : QStringLiteral("manufacturersTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    m_tools = new QGridLayout;
    m_tools->setHorizontalSpacing(10);
    m_tools->setVerticalSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("masterSearch"));
    m_search->setPlaceholderText(category ? QStringLiteral("Search categories...") : QStringLiteral("Search manufacturers..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(QIcon(partyIcon(QStringLiteral("search"), AppColors::textGrey, 18)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(36);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("masterTotal"));
    m_total->setStyleSheet(QStringLiteral("background: " CSS_TEAL_WASH "; color: " CSS_PRIMARY "; border-radius: 14px; padding: 5px 12px;"
                                          " font-weight: 600;"));
    m_add = new QPushButton(category ? QStringLiteral("Add Category") : QStringLiteral("Add Manufacturer"), this);
    m_add->setObjectName(QStringLiteral("masterAdd"));
    m_add->setIcon(QIcon(partyIcon(QStringLiteral("add"), AppColors::white, 16)));
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px;"
                                        " padding: 8px 14px; font-weight: 600; }")
                         + AppTheme::disabledButtonRules());
    column->addLayout(m_tools);
    // Sets a starting arrangement and `m_wide` together; resizeEvent then changes it only when the
    // real width falls on the other side of the limit.
    placeTools(true);

    auto* area = new QWidget(this);
    m_body = new QStackedLayout(area);
    m_busy = new QWidget(area);
    (new QVBoxLayout(m_busy))->addWidget(new BusyMark(m_busy, 32), 0, Qt::AlignCenter);
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("masterError"));
    m_error = partyCentredState("error", AppColors::error, m_errorText, area);
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_error);
    retry->setObjectName(QStringLiteral("masterRetry"));
    // The cast relies on partyCentredState giving its widget a QVBoxLayout; another layout type
    // there would make this and the casts below invalid.
    static_cast<QVBoxLayout*>(m_error->layout())->addWidget(retry, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout*>(m_error->layout())->addStretch(1);
    auto* emptyText = new QLabel(category ? QStringLiteral("No categories found") : QStringLiteral("No manufacturers found"));
    emptyText->setObjectName(QStringLiteral("masterEmpty"));
    m_empty = partyCentredState(category ? "tag" : "factory", AppColors::hint, emptyText, area);
    static_cast<QVBoxLayout*>(m_empty->layout())->addStretch(1);
    m_model = new MasterListModel(this);
    m_list = new MasterListView(m_model, area);
    m_list->setObjectName(QStringLiteral("masterList"));
    // The stack shows one of these four at a time; render picks by widget, so their order here
    // carries no meaning.
    m_body->addWidget(m_busy);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    column->addWidget(area, 1);

    m_pager = new QWidget(this);
    auto* pager = new QHBoxLayout(m_pager);
    pager->setContentsMargins(0, 0, 0, 0);
    m_previous = new QPushButton(QStringLiteral("‹"), m_pager);
    m_previous->setObjectName(QStringLiteral("masterPrevious"));
    m_previous->setToolTip(QStringLiteral("Previous page"));
    m_next = new QPushButton(QStringLiteral("›"), m_pager);
    m_next->setObjectName(QStringLiteral("masterNext"));
    m_next->setToolTip(QStringLiteral("Next page"));
    m_pageLabel = new QLabel(m_pager);
    m_pageLabel->setObjectName(QStringLiteral("masterPage"));
    pager->addStretch(1);
    pager->addWidget(m_previous);
    pager->addWidget(m_pageLabel);
    pager->addWidget(m_next);
    pager->addStretch(1);
    column->addWidget(m_pager);

    connect(m_add, &QPushButton::clicked, this, [this] { openDialog(nullptr); });
    connect(retry, &QPushButton::clicked, this, [this] { load(1); });
    // `m_page` is the page last drawn, read at the click. The buttons are disabled at the ends, so
    // from page 1 of 3 only page 2 can be asked for.
    connect(m_previous, &QPushButton::clicked, this, [this] { load(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { load(m_page + 1); });
    connect(m_list, &MasterListView::partClicked, this, &MasterDataTab::onPart);
    // Runs for each change of the text, including the clear button, and the holder then loads page
    // 1 of the new search without a delay.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_kind == MasterKind::category)
            m_scope.read(categoryListProvider).setSearchQuery(text);
        else
            m_scope.read(manufacturerListProvider).setSearchQuery(text);
    });

    // The parameter is generic because the two list states are different types with the same
    // members; overloading of rowOf picks the right conversion for each entry. The lambda captures
    // only `this`, so the follower can keep a copy of it.
    const auto follow = [this](const auto& s) {
        View v;
        for (const auto& entry : s.items)
            v.rows.push_back(rowOf(entry));
        v.isLoading = s.isLoading;
        v.error = s.errorMessage;
        v.total = int(s.total);
        v.currentPage = s.currentPage;
        v.totalPages = s.totalPages;
        render(v);
    };
    // Passing `this` as the last argument ties the following to the tab, which showTab discards on
    // every change of tab.
    if (category)
        m_follower = HolderFollower::follow(m_scope, categoryListProvider,
                                            [follow](const CategoryListState& s) { follow(s); }, this);
    else
        m_follower = HolderFollower::follow(m_scope, manufacturerListProvider,
                                            [follow](const ManufacturerListState& s) { follow(s); }, this);
}

// Moves the three tools between one row (search, total, button) and two rows, with the search
// field across all three columns above the total and the button.
void MasterDataTab::placeTools(bool wide)
{
    m_wide = wide;
    // The widgets must leave the grid before they are added again, or their former cells would
    // stay in the layout beside the new ones.
    m_tools->removeWidget(m_search);
    m_tools->removeWidget(m_total);
    m_tools->removeWidget(m_add);
    if (wide) {
        m_tools->addWidget(m_search, 0, 0);
        m_tools->addWidget(m_total, 0, 1);
        m_tools->addWidget(m_add, 0, 2);
        m_tools->setColumnStretch(0, 1);
    } else {
        m_tools->addWidget(m_search, 0, 0, 1, 3);
        m_tools->addWidget(m_total, 1, 0, Qt::AlignLeft);
        m_tools->addWidget(m_add, 1, 2, Qt::AlignRight);
        // Column stretches outlast the widgets, so the one set for the wide form is reset here.
        // The empty middle column takes the spare width and pushes the button to the right edge.
        m_tools->setColumnStretch(0, 0);
        m_tools->setColumnStretch(1, 1);
    }
}

void MasterDataTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crossing the limit rearranges the grid, so dragging the window within one form costs no
    // layout rebuild. A width equal to `wideFrom` counts as wide.
    const bool wide = event->size().width() >= wideFrom;
    if (wide != m_wide)
        placeTools(wide);
}

// Draws one state completely. `m_page` is updated on every call because the pager's buttons
// compute their target from it.
void MasterDataTab::render(const View& v)
{
    m_page = v.currentPage;
    m_pages = v.totalPages;
    m_total->setText(QStringLiteral("%1 Total").arg(v.total));
    // The order sets the priority: loading hides an error, and an error hides the rows. The model
    // is refilled only in the last two cases, so its former rows stay in it, out of sight, during
    // a load.
    if (v.isLoading) {
        m_body->setCurrentWidget(m_busy);
    } else if (v.error) {
        m_errorText->setText(*v.error);
        m_body->setCurrentWidget(m_error);
    } else if (v.rows.empty()) {
        m_model->show({});
        m_body->setCurrentWidget(m_empty);
    } else {
        m_model->show(v.rows);
        m_body->setCurrentWidget(m_list);
    }
    // With one page or none the pager is hidden. On page 2 of 3 both buttons work; on page 3 of 3
    // only the previous one does.
    m_pager->setVisible(v.totalPages > 1);
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(v.currentPage).arg(v.totalPages));
    m_previous->setEnabled(v.currentPage > 1);
    m_next->setEnabled(v.currentPage < v.totalPages);
}

// The returned task is not awaited: a QCoro task runs on by itself, and the loading mark, the rows
// or the error arrive through the followed state.
void MasterDataTab::load(int page)
{
    if (m_kind == MasterKind::category)
        m_scope.read(categoryListProvider).loadCategories(page);
    else
        m_scope.read(manufacturerListProvider).loadManufacturers(page);
}

void MasterDataTab::onPart(int row, MasterCardPart part)
{
    // The row number comes from a click in the view, so it is checked against the model's present
    // count before it is used.
    if (row < 0 || row >= m_model->count())
        return;
    // A copy, not a reference into the model, since a state that arrives during one of the actions
    // may replace the model's rows.
    const MasterCardRow entry = m_model->row(row);
    switch (part) {
    case MasterCardPart::Card:
    case MasterCardPart::Ledger:
        openLedger(entry);
        break;
    case MasterCardPart::Edit:
        openDialog(&entry);
        break;
    case MasterCardPart::Toggle:
        // The coroutines take the row by value, because they go on after this method has returned
        // and `entry` is gone.
        toggleActive(entry);
        break;
    case MasterCardPart::Delete:
        confirmDelete(entry);
        break;
    case MasterCardPart::None:
        break;
    }
}

// The ledger screen gets the id, the kind as a word and the name, so it does not depend on this
// tab's row.
void MasterDataTab::openLedger(const MasterCardRow& row)
{
    const QString title = row.name + QStringLiteral(" - Ledger & Analytics");
    const QString kind = m_kind == MasterKind::manufacturer ? QStringLiteral("manufacturer") : QStringLiteral("category");
    PageWindow::open(new MasterDataLedgerScreen(m_scope, row.id, kind, row.name), title, this);
}

// Null `row` means a new entry. The pointer is read only during this call; what the save needs
// later is copied into `id`.
void MasterDataTab::openDialog(const MasterCardRow* row)
{
    ProviderContainer* scope = &m_scope;
    std::optional<MasterEntryDialog::Texts> existing;
    std::optional<QString> id;
    if (row) {
        id = row->id;
        if (m_kind == MasterKind::category) {
            // The card row lacks some of the dialog's fields, such as a manufacturer's address, so
            // the full entry is looked up by id in the holder's current page.
            for (const CategoryResponse& c : scope->read(categoryListProvider).state().items)
                if (c.id == row->id)
                    existing = textsOf(c);
        } else {
            for (const ManufacturerResponse& m : scope->read(manufacturerListProvider).state().items)
                if (m.id == row->id)
                    existing = textsOf(m);
        }
        // The entry has left the page since the card was drawn, so there is nothing to start the
        // dialog with and it is not opened.
        if (!existing)
            return;
    }
    // Each save goes to the list's holder; the dialog closes on true.
    MasterEntryDialog::Save save = [scope, kind = m_kind, id](MasterEntryDialog::Texts t) {
        return saveEntry(scope, kind, id, std::move(t));
    };
    MasterEntryDialog::open(m_kind, std::move(existing), std::move(save), this);
}

// Sends the opposite of the state the card showed and nothing else: for an active entry the body
// is {"isActive": false}. On success the holder loads the shown page again, which redraws the
// card; the result is not used here.
QCoro::Task<void> MasterDataTab::toggleActive(MasterCardRow row)
{
    if (m_kind == MasterKind::category) {
        UpdateCategoryRequest r;
        r.isActive = !row.isActive;
        co_await m_scope.read(categoryListProvider).updateCategory(row.id, std::move(r));
    } else {
        UpdateManufacturerRequest r;
        r.isActive = !row.isActive;
        co_await m_scope.read(manufacturerListProvider).updateManufacturer(row.id, std::move(r));
    }
}

QCoro::Task<void> MasterDataTab::confirmDelete(MasterCardRow row)
{
    // The question waits for the user, and the tab may be destroyed meanwhile, for instance by a
    // change of tab. The guard is taken before the wait so that this can be noticed after it.
    const Guarded<MasterDataTab> self(this);
    const bool category = m_kind == MasterKind::category;
    ConfirmText text;
    text.title = category ? QStringLiteral("Delete Category") : QStringLiteral("Delete Manufacturer");
    text.message = QStringLiteral("Are you sure you want to delete \"%1\"?").arg(row.name);
    text.confirmLabel = QStringLiteral("Delete");
    text.confirmStyle = kPartyDeleteButtonStyle;
    text.objectName = QStringLiteral("deleteMasterDialog");
    const bool yes = co_await ConfirmDialog::ask(text, this);
    // `self` has to be tested before `m_scope` is touched, as that is a member of the tab. A
    // refusal ends here too, with nothing sent.
    if (!self || !yes)
        co_return;
    // Nothing of the tab is used after this wait, so no second test of the guard is needed. On
    // success the holder takes the entry out of its page, and the card goes with the next state.
    if (category)
        co_await m_scope.read(categoryListProvider).deleteCategory(row.id);
    else
        co_await m_scope.read(manufacturerListProvider).deleteManufacturer(row.id);
}

MasterDataScreen::MasterDataScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("masterDataScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("masterDataHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#masterDataHeader { background: white; border-bottom: 1px solid " CSS_BORDER "; }"));
    auto* band = new QVBoxLayout(header);
    band->setContentsMargins(16, 12, 16, 0);
    band->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Master Data"), header);
    title->setFont(interFont(18, QFont::Bold));
    auto* subtitle = new QLabel(QStringLiteral("Manage categories & manufacturers"), header);
    subtitle->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    m_tabs = new QTabBar(header);
    m_tabs->setObjectName(QStringLiteral("masterDataTabs"));
    m_tabs->addTab(QStringLiteral("Categories"));
    m_tabs->addTab(QStringLiteral("Manufacturers"));
    m_tabs->setExpanding(false);
    band->addWidget(title);
    band->addWidget(subtitle);
    band->addWidget(m_tabs);
    column->addWidget(header);
    // showTab places the tab's view in this column, so it must be set before the first call below.
    m_column = column;
    // Connected after both tabs are added: QTabBar emits currentChanged when its first tab
    // arrives, which would otherwise run showTab before `m_column` is set. The first view is
    // therefore made by the explicit call.
    connect(m_tabs, &QTabBar::currentChanged, this, &MasterDataScreen::showTab);
    showTab(0);
}

void MasterDataScreen::showTab(int index)
{
    // The view left is discarded; the lists keep their pages.
    if (m_current) {
        // deleteLater leaves the old view alive until control returns to the event loop, so it is
        // taken out of the column first and does not share the space with the new one. Deferring
        // the deletion also lets calls still running in the old view finish.
        m_column->removeWidget(m_current);
        m_current->deleteLater();
    }
    // Index 0 is the categories tab, following the order of the addTab calls; every other index
    // gives manufacturers, so a third tab would need its own case.
    m_current = new MasterDataTab(m_scope, index == 0 ? MasterKind::category : MasterKind::manufacturer, this);
    m_column->addWidget(m_current, 1);
}

} // namespace kelvora
