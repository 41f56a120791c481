/*
 * Shows one account's postings between its opening and closing balance. The screen's state is the
 * range (m_start, m_end), m_loading, m_error and the last ledger received; showLedger() draws all
 * of it and changes none. fetchData() is the single way to the service: it marks the load, draws,
 * asks, and draws again when the reply is in. Picking a range only stores the two days and calls
 * fetchData(). The postings themselves live in GeneralLedgerModel, which feeds the table, while
 * m_ledger supplies the name and the two balances.
 */
#include "features/accounting/screens/general_ledger_screen.h"

#include "core/date_text.h"
#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/accounting/services/accounting_service.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/screen_parts.h"
#include "features/accounting/widgets/statement_parts.h"
#include "widgets/date_range_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/page_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvora {

// Zero and negative amounts both give "-", so a posting with a debit of 500 and a credit of 0
// reads as rupees on one side and a dash on the other.
QString ledgerAmountText(double amount)
{
    return amount > 0 ? formatRupeesWhole(amount) : QStringLiteral("-");
}

void GeneralLedgerModel::setEntries(std::vector<GeneralLedgerEntryDto> entries)
{
    // The reset brackets the swap so that the view drops its indexes and asks for the row count
    // again; without it the table would keep the old rows.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int GeneralLedgerModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table, so the answer there is
    // 0.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int GeneralLedgerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant GeneralLedgerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    // Columns 3 to 5 hold amounts and are set to the right; headerData() uses the same limit, so
    // headings stay above their figures.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const GeneralLedgerEntryDto& e = m_entries[size_t(index.row())];
    switch (index.column()) {
    case 0: return displayDate(localDay(e.date));
    case 1: return e.voucherNumber;
    case 2: return e.description;
    case 3: return ledgerAmountText(e.debit);
    case 4: return ledgerAmountText(e.credit);
    // The balance does not pass through ledgerAmountText: a balance of 0 or below is a real figure
    // and is written out, not shown as a dash.
    default: return formatRupeesWhole(e.balance);
    }
}

QVariant GeneralLedgerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers{"Date", "Voucher", "Description", "Debit", "Credit", "Balance"};
    if (orientation != Qt::Horizontal || section < 0 || section >= headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return headers[section];
    if (role == Qt::TextAlignmentRole)
        return section >= 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    return label;
}

// Takes over a label the caller has made: it moves under the new line, and the caller keeps the
// pointer to set its text later.
QWidget* balanceLine(const QString& caption, QLabel* amount, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(heading(caption, line));
    row->addStretch();
    amount->setParent(line);
    amount->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    row->addWidget(amount);
    return line;
}

} // namespace

GeneralLedgerScreen::GeneralLedgerScreen(ProviderContainer& container, QString accountId, QWidget* parent)
    : QWidget(parent), m_container(container), m_accountId(std::move(accountId))
{
    setObjectName(QStringLiteral("generalLedgerScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* bar = new QHBoxLayout;
    m_back = new QPushButton(shellIcon(QStringLiteral("back"), AppColors::text), QString(), this);
    m_back->setObjectName(QStringLiteral("ledgerBack"));
    m_back->setFlat(true);
    m_back->setToolTip(QStringLiteral("Back"));
    bar->addWidget(m_back);
    m_title = screenTitle(QStringLiteral("General Ledger"), this);
    bar->addWidget(m_title, 1);
    m_range = new QPushButton(shellIcon(QStringLiteral("calendar"), AppColors::primary), QStringLiteral("All Time"), this);
    m_range->setObjectName(QStringLiteral("ledgerRange"));
    m_range->setFlat(true);
    bar->addWidget(m_range);
    column->addLayout(bar);

    m_body = new StatementBody(QStringLiteral("ledger"), this);
    auto* page = new QWidget(m_body);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    m_opening = new QLabel(page);
    m_opening->setObjectName(QStringLiteral("openingBalance"));
    m_closing = new QLabel(page);
    m_closing->setObjectName(QStringLiteral("closingBalance"));
    pageColumn->addWidget(balanceLine(QStringLiteral("Opening Balance"), m_opening, page));
    QFrame* card = whiteCard(QStringLiteral("ledgerCard"), page);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    // The screen is the model's parent because setModel() does not take ownership.
    m_model = new GeneralLedgerModel(this);
    m_table = new QTableView(card);
    m_table->setObjectName(QStringLiteral("ledgerTable"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    // Every row is 32 pixels high whatever its text, which goes with word wrap being off: a long
    // description is cut short, not wrapped.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(32);
    // The columns share the width evenly, so their widths follow the window and cannot be dragged.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    QFont bold = m_table->horizontalHeader()->font();
    bold.setBold(true);
    m_table->horizontalHeader()->setFont(bold);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    cardColumn->addWidget(m_table);
    pageColumn->addWidget(card, 1);
    pageColumn->addWidget(balanceLine(QStringLiteral("Closing Balance"), m_closing, page));
    m_body->setStatement(page);
    column->addWidget(m_body, 1);

    connect(m_back, &QPushButton::clicked, this, &QWidget::close);
    connect(m_range, &QPushButton::clicked, this, &GeneralLedgerScreen::selectDateRange);
    // Drawing touches the title, the range button, the body and both balance labels, so these two
    // calls come after all of them have been made.
    showLedger();
    fetchData();
}

PageWindow* GeneralLedgerScreen::open(ProviderContainer& container, const QString& accountId, QWidget* opener)
{
    return PageWindow::open(new GeneralLedgerScreen(container, accountId), QStringLiteral("General Ledger"), opener);
}

// Safe to call in any state. Until a first ledger arrives the title stays "General Ledger" and the
// balances stay blank; afterwards they keep the last ledger's values, also while a new load runs
// or after one fails. The range button follows the picked days at once, ahead of the reply.
void GeneralLedgerScreen::showLedger()
{
    m_body->showFor(m_loading, m_error, m_ledger.has_value());
    m_range->setText(m_start && m_end ? rangeLabel(*m_start, *m_end) : QStringLiteral("All Time"));
    if (!m_ledger)
        return;
    m_title->setText(m_ledger->accountName);
    m_opening->setText(formatRupeesWhole(m_ledger->openingBalance));
    m_closing->setText(formatRupeesWhole(m_ledger->closingBalance));
}

void GeneralLedgerScreen::fetchData()
{
    // Set before showLedger() so that the body is drawn as loading and an earlier error goes away.
    m_loading = true;
    m_error.reset();
    showLedger();
    // The number tells this request from later ones. If all time is load 1 and a range picked
    // meanwhile makes load 2, reply 1 finds m_load at 2 and leaves without touching m_loading, so
    // the screen goes on waiting for reply 2.
    const quint64 load = ++m_load;
    // The lambda captures nothing and gets everything as arguments. The lambda object is gone at
    // the end of this statement, while the coroutine keeps its own copies of its arguments;
    // captured values would be read after they had died.
    [](GeneralLedgerScreen* screen, quint64 load, QString id, std::optional<QDateTime> start,
       std::optional<QDateTime> end) -> QCoro::Task<void> {
        const Guarded<GeneralLedgerScreen> self(screen);
        Result<GeneralLedgerDto> result =
            co_await screen->m_container.read(accountingServiceProvider).getGeneralLedger(id, start, end);
        // The guard must come first, since the second test reads m_load through the pointer it
        // vouches for.
        if (!self || load != screen->m_load)
            co_return; // a later request was made: its reply is the one shown
        screen->m_loading = false;
        if (result.isFailure()) {
            screen->m_error = result.failure().message; // the ledger held stays, hidden behind the error
        } else {
            // The postings are moved to the model before the rest is moved into m_ledger. So
            // m_ledger holds no entries afterwards, and code that wants the rows has to ask the
            // model.
            screen->m_model->setEntries(std::move(result.data().entries));
            screen->m_ledger = std::move(result.data());
        }
        screen->showLedger();
    }(this, load, m_accountId, m_start, m_end);
}

// Both ends are stored before the load, because fetchData() passes them on and showLedger() names
// a range only when it has the two.
void GeneralLedgerScreen::setRange(QDate first, QDate last)
{
    m_start = first.startOfDay();
    m_end = last.startOfDay();
    fetchData();
}

void GeneralLedgerScreen::selectDateRange()
{
    // With no range held the dialog gets no initial span; otherwise it opens on the days now
    // shown.
    std::optional<DaySpan> initial;
    if (m_start && m_end)
        initial = DaySpan{m_start->date(), m_end->date()};
    // The callback holds a guard, not a bare pointer, as the days may be picked after the screen
    // is gone.
    DateRangeDialog::launch({firstBookDay(), lastBookDay()}, initial,
                            [self = Guarded<GeneralLedgerScreen>(this)](QDate first, QDate last) {
                                if (self)
                                    self->setRange(first, last);
                            },
                            this);
}

} // namespace kelvora
