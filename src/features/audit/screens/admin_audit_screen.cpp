/*
 * Builds the audit screen and keeps it in step with two holders, the filters' and the log's. The
 * controls do not fill the table themselves: they change the filters, call the log's holder or
 * invalidate its provider, and the followers then run showFilters() and showState(). Because new
 * filters bring a new log holder, the handlers ask m_logFollower for the current one at each click
 * instead of keeping a pointer. A viewer who is not the administrator gets the header and a
 * notice, and nothing else is built.
 */
#include "features/audit/screens/admin_audit_screen.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "features/audit/providers/audit_provider.h"
#include "features/audit/screens/audit_change_dialog.h"
#include "providers/session_service_provider.h"
#include "widgets/date_range_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/text_table.h"
#include "core/theme/css_colors.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// These values are the page indices of m_body. The constructor inserts the pages in this same
// order, so a new page needs its place in both.
enum Page { Loading, Error, Empty, Table };

// Plain text keeps Qt from reading markup in what is shown, such as an error message containing
// "<b>".
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// The letter case of the action does not matter; an action other than these three is grey.
QColor actionColour(const QString& action)
{
    const QString upper = action.toUpper();
    if (upper == QLatin1String("ADDED"))
        return AppColors::green600;
    if (upper == QLatin1String("MODIFIED"))
        return AppColors::blue600;
    if (upper == QLatin1String("DELETED"))
        return AppColors::red600;
    return AppColors::textGrey;
}

QPushButton* outlined(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid " CSS_GREY_300 "; border-radius: 8px;"
                                    " padding: 6px 14px; color: " CSS_TEXT_SECONDARY "; font-weight: 600; }")
                     + AppTheme::disabledUnfilledButtonRules());
    return b;
}

QPushButton* iconButton(const QString& icon, const QString& tip, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(shellIcon(icon, AppColors::textGrey, 20));
    b->setToolTip(tip);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The first text is shown and the second goes into the filter: "Credit Note" filters by
// "CreditNote". The list is built on the first call and lives until the program ends, so the
// reference stays valid.
const std::vector<std::pair<QString, QString>>& AdminAuditScreen::entityTypes()
{
    static const std::vector<std::pair<QString, QString>> types{
        {"All Entities", ""},         {"Medicine", "Medicine"},       {"Invoice", "Invoice"},
        {"Purchase", "Purchase"},     {"Customer", "Customer"},       {"Supplier", "Supplier"},
        {"Category", "Category"},     {"Manufacturer", "Manufacturer"}, {"Credit Note", "CreditNote"},
        {"Debit Note", "DebitNote"},  {"Challan", "Challan"},         {"Challan Item", "ChallanItem"},
        {"Expense", "OperatingExpense"}};
    return types;
}

namespace {

bool viewerIsAdministrator(ProviderContainer& container)
{
    try {
        return container.read(sessionServiceProvider).isAdministrator();
    } catch (const std::logic_error&) {
        return false;  // no preferences store: nobody signed in
    }
}

} // namespace

AdminAuditScreen::AdminAuditScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("adminAuditScreen"));
    // Without this attribute a plain QWidget subclass does not paint the background its style
    // sheet sets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#adminAuditScreen { background: %1; }").arg(AppColors::pageBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("auditHeader"));
    // The rule names the frame because QLabel is itself a QFrame: a bare QFrame rule would draw
    // the border around the title too.
    header->setStyleSheet(QStringLiteral("QFrame#auditHeader { background: white; border-bottom: 1px solid %1; }")
                              .arg(AppColors::border.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 14, 20, 14);
    headerRow->addWidget(plainLabel(QStringLiteral("Audit Trail"), header,
                                    QStringLiteral("font-size: 20px; font-weight: 700; color: " CSS_TEXT "; border: none;")));
    column->addWidget(header);

    // Reached by a user who is not the administrator (a shortcut, the command palette): said, and
    // nothing is asked of the server.
    if (!viewerIsAdministrator(container)) {
        auto* refused = plainLabel(QStringLiteral("Administrators only"), this,
                                   QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 15px; border: none;"));
        refused->setObjectName(QStringLiteral("auditAdministratorsOnly"));
        refused->setAlignment(Qt::AlignCenter);
        column->addWidget(refused, 1);
        // From here on the followers and the other widget members stay null, so table() returns
        // null for such a viewer. Code added to this class must not assume that they are set.
        return;
    }

    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 16, 20, 16);
    body->setSpacing(12);
    column->addLayout(body, 1);

    // The filters.
    auto* filters = new QHBoxLayout();
    filters->setSpacing(10);
    const QString comboStyle = QStringLiteral("QComboBox { background: white; border: 1px solid " CSS_GREY_300 "; border-radius: 8px;"
                                              " padding: 6px 10px; min-width: 150px; }")
                               + kComboArrowRules;
    // Captures the local filters row by reference, so it may be used only while the constructor
    // runs.
    const auto captioned = [&](const QString& caption, QWidget* field) {
        auto* holder = new QVBoxLayout();
        holder->setSpacing(3);
        holder->addWidget(plainLabel(caption, this, QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";")));
        holder->addWidget(field);
        filters->addLayout(holder);
    };
    m_action = new QComboBox(this);
    m_action->setObjectName(QStringLiteral("auditActionFilter"));
    m_action->setStyleSheet(comboStyle);
    m_action->addItem(QStringLiteral("All Actions"), QString());
    for (const char* a : {"Added", "Modified", "Deleted"})
        m_action->addItem(QString::fromLatin1(a), QString::fromLatin1(a));
    captioned(QStringLiteral("Action"), m_action);
    m_entity = new QComboBox(this);
    m_entity->setObjectName(QStringLiteral("auditEntityFilter"));
    m_entity->setStyleSheet(comboStyle);
    for (const auto& [shown, value] : entityTypes())
        m_entity->addItem(shown, value);
    captioned(QStringLiteral("Entity Type"), m_entity);
    m_range = outlined(QStringLiteral("Select Date Range"), QStringLiteral("auditDateRange"), this);
    m_range->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::textGrey, 16));
    filters->addWidget(m_range, 0, Qt::AlignBottom);
    auto* clear = iconButton(QStringLiteral("close"), QStringLiteral("Clear Filters"), QStringLiteral("auditClearFilters"), this);
    auto* refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh Logs"), QStringLiteral("auditRefresh"), this);
    filters->addWidget(clear, 0, Qt::AlignBottom);
    filters->addWidget(refresh, 0, Qt::AlignBottom);
    filters->addStretch(1);
    body->addLayout(filters);

    auto& filtersHolder = container.read(auditFiltersProvider);
    // Reads the holder anew at each change, so the connections below keep no reference to it.
    const auto replaceFilters = [this](auto change) {
        auto& holder = m_container.read(auditFiltersProvider);
        holder.update(change);
    };
    // activated reports the user's choice only. With currentIndexChanged, the setCurrentIndex() in
    // showFilters() would write back into the holder. An empty item value, as "All Actions" has,
    // becomes no filter.
    connect(m_action, &QComboBox::activated, this, [this, replaceFilters](int index) {
        const QString value = m_action->itemData(index).toString();
        replaceFilters([value](AuditFilters& f) { f.action = value.isEmpty() ? std::nullopt : std::optional(value); });
    });
    connect(m_entity, &QComboBox::activated, this, [this, replaceFilters](int index) {
        const QString value = m_entity->itemData(index).toString();
        replaceFilters([value](AuditFilters& f) { f.entityType = value.isEmpty() ? std::nullopt : std::optional(value); });
    });
    connect(m_range, &QPushButton::clicked, this, &AdminAuditScreen::pickRange);
    // One new value clears the action, the entity type and both days together; the controls follow
    // through showFilters().
    connect(clear, &QPushButton::clicked, this, [this] { m_container.read(auditFiltersProvider).setState(AuditFilters{}); });
    // The new holder starts on page 1 with 20 rows, so a chosen size of 50 goes back to 20, and
    // showState() sets the box to match.
    connect(refresh, &QPushButton::clicked, this, [this] { m_container.invalidate(auditLogsProvider); });
    Q_UNUSED(filtersHolder);

    // The card: spinner, failure, nothing found, or the table.
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("auditCard"));
    card->setStyleSheet(QStringLiteral("QFrame#auditCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(AppColors::border.name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    m_body = new QStackedWidget(card);
    auto* loading = new QWidget(m_body);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new BusyMark(loading, 28), 0, Qt::AlignCenter);
    m_error = plainLabel(QString(), m_body, QStringLiteral("color: " CSS_RED_600 "; font-size: 14px; border: none;"));
    m_error->setObjectName(QStringLiteral("auditError"));
    m_error->setAlignment(Qt::AlignCenter);
    // Lets a long message break into lines instead of widening the screen.
    m_error->setWordWrap(true);
    auto* empty = plainLabel(QStringLiteral("No audit logs found."), m_body,
                             QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 14px; border: none;"));
    empty->setObjectName(QStringLiteral("auditEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    // The order of the titles must match the cells built in showState(). The last column, index 5,
    // has no title and holds the "View Changes" button.
    m_model = new TextTableModel({QStringLiteral("Timestamp"), QStringLiteral("User"), QStringLiteral("Action"),
                                  QStringLiteral("Entity Type"), QStringLiteral("Record Details"), QString()},
                                 this);
    m_table = new TextTableView(m_body);
    m_table->setObjectName(QStringLiteral("auditTable"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->setDefaultSectionSize(60);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setMinimumSectionSize(120);
    // The user and the record's details give way to the time, the action and the entity.
    m_table->fitColumns({1, 4});
    // A click in column 5 is left to the button, which opens the entry through actionChosen;
    // without the check one click could open the dialog twice.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != 5)
            openEntry(index.row());
    });
    connect(m_table, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) { openEntry(index.row()); });
    m_body->insertWidget(Loading, loading);
    m_body->insertWidget(Error, m_error);
    m_body->insertWidget(Empty, empty);
    m_body->insertWidget(Table, m_table);
    cardColumn->addWidget(m_body);
    body->addWidget(card, 1);

    // Paging.
    m_paging = new QWidget(this);
    auto* paging = new QHBoxLayout(m_paging);
    paging->setContentsMargins(0, 0, 0, 0);
    paging->addWidget(plainLabel(QStringLiteral("Show:"), m_paging, QStringLiteral("color: " CSS_TEXT_SECONDARY ";")));
    m_pageSize = new QComboBox(m_paging);
    m_pageSize->setObjectName(QStringLiteral("auditPageSize"));
    // The first size is the one a new AuditNotifier starts with. The number is kept as item data,
    // for setPageSize() to read and for showState() to find.
    for (int size : {20, 50, 100})
        m_pageSize->addItem(QString::number(size), size);
    paging->addWidget(m_pageSize);
    paging->addWidget(plainLabel(QStringLiteral("per page"), m_paging, QStringLiteral("color: " CSS_TEXT_SECONDARY ";")));
    paging->addStretch(1);
    m_prev = outlined(QStringLiteral("Prev"), QStringLiteral("auditPrev"), m_paging);
    m_pageText = plainLabel(QString(), m_paging, QStringLiteral("color: " CSS_TEXT_SECONDARY "; padding: 0 10px;"));
    m_pageText->setObjectName(QStringLiteral("auditPageText"));
    m_next = outlined(QStringLiteral("Next"), QStringLiteral("auditNext"), m_paging);
    paging->addWidget(m_prev);
    paging->addWidget(m_pageText);
    paging->addWidget(m_next);
    body->addWidget(m_paging);
    // The cast holds because m_logFollower follows auditLogsProvider, whose holder is an
    // AuditNotifier. The member is read at the click, so it may be set further down; the callers
    // check for null.
    const auto holder = [this] { return static_cast<AuditNotifier*>(m_logFollower->holder()); };
    connect(m_prev, &QPushButton::clicked, this, [holder] {
        if (auto* h = holder())
            h->loadPreviousPage();
    });
    connect(m_next, &QPushButton::clicked, this, [holder] {
        if (auto* h = holder())
            h->loadNextPage();
    });
    connect(m_pageSize, &QComboBox::activated, this, [this, holder](int index) {
        if (auto* h = holder())
            h->setPageSize(m_pageSize->itemData(index).toInt());
    });

    // The followers come last because their callbacks write to the widgets built above.
    m_filtersFollower = HolderFollower::follow(
        container, auditFiltersProvider, [this](const AuditFilters& f) { showFilters(f); }, this);
    m_logFollower = HolderFollower::follow(
        container, auditLogsProvider, [this](const AuditState& s) { showState(s); }, this);
}

void AdminAuditScreen::showFilters(const AuditFilters& f)
{
    // An absent filter is looked up as an empty text. A value that is not in the list gives -1,
    // which max() turns into 0, the "All" entry.
    m_action->setCurrentIndex(std::max(0, m_action->findData(f.action.value_or(QString()))));
    m_entity->setCurrentIndex(std::max(0, m_entity->findData(f.entityType.value_or(QString()))));
    // The range shows only when both days are set: 1 to 15 December reads "Dec 01 - Dec 15",
    // without the year. The C locale keeps the month names English whatever the system's language.
    if (f.startDate && f.endDate)
        m_range->setText(QLocale::c().toString(*f.startDate, QStringLiteral("MMM dd")) + QStringLiteral(" - ")
                         + QLocale::c().toString(*f.endDate, QStringLiteral("MMM dd")));
    else
        m_range->setText(QStringLiteral("Select Date Range"));
}

void AdminAuditScreen::showState(const AuditState& s)
{
    std::vector<TableRow> rows;
    rows.reserve(s.items.size());
    // Rows keep the order of s.items, since openEntry() uses the row number as an index into them.
    // Times are shown in the viewer's local time.
    for (const AuditLog& e : s.items)
        rows.push_back({TableCell::plain(QLocale::c().toString(e.createdAt.toLocalTime(), QStringLiteral("MMM dd, yyyy HH:mm"))),
                        TableCell::strong(e.userName), TableCell::tag(e.action.toUpper(), actionColour(e.action)),
                        TableCell::plain(e.entityType), TableCell::coloured(e.entityId, AppColors::textGrey),
                        TableCell::buttons({QStringLiteral("View Changes")})});
    // Set before a page is chosen and in every state, also while loading or after an error, so the
    // table's rows do not lag behind the items.
    m_model->setRows(std::move(rows));
    // The spinner is for a load with nothing to show. If 20 rows are still held while another page
    // loads, the table stays unless there is an error, which goes before the rows.
    if (s.isLoading && s.items.empty())
        m_body->setCurrentIndex(Loading);
    else if (s.errorMessage) {
        m_error->setText(QStringLiteral("Error: ") + *s.errorMessage);
        m_body->setCurrentIndex(Error);
    } else if (s.items.empty())
        m_body->setCurrentIndex(Empty);
    else
        m_body->setCurrentIndex(Table);
    // Paging hides during a load and when there are no rows; with an error it stays if rows are
    // held.
    m_paging->setVisible(!s.isLoading && !s.items.empty());
    // Setting the index in code does not emit activated, so this does not ask for a page size
    // again. A size that is not in the list shows as the first one.
    m_pageSize->setCurrentIndex(std::max(0, m_pageSize->findData(s.pageSize)));
    m_pageText->setText(QStringLiteral("Page %1 of %2").arg(s.page()).arg(s.pageCount()));
    // Prev works from page 2 on.
    m_prev->setEnabled(s.page() >= 2);
    m_next->setEnabled(s.hasNextPage());
}

void AdminAuditScreen::openEntry(int row)
{
    auto* h = static_cast<AuditNotifier*>(m_logFollower->holder());
    // The holder may be gone or its items fewer than when the row was drawn. With 20 items, rows 0
    // to 19 pass and 20 is refused.
    if (!h || row < 0 || row >= int(h->state().items.size()))
        return;
    AuditChangeDialog::launch(h->state().items[size_t(row)], this);
}

void AdminAuditScreen::pickRange()
{
    const AuditFilters& f = m_container.read(auditFiltersProvider).state();
    // The dialog opens on the range in use, but only if both days are set; otherwise it starts
    // with none.
    std::optional<DaySpan> initial;
    if (f.startDate && f.endDate)
        initial = DaySpan{*f.startDate, *f.endDate};
    // Days from 1 January 2020 to today can be picked; today is read at each opening, so it moves
    // on while the screen stays open.
    DateRangeDialog::launch({QDate(2020, 1, 1), Clock::today()}, initial,
                            [this](QDate first, QDate last) {
                                // Both days go in with one update, so the log is not asked for
                                // with half a range. The holder is read again here because the
                                // callback runs after a choice in the dialog, when the state read
                                // above may have been replaced.
                                m_container.read(auditFiltersProvider).update([&](AuditFilters& filters) {
                                    filters.startDate = first;
                                    filters.endDate = last;
                                });
                            },
                            this);
}

} // namespace kelvora
