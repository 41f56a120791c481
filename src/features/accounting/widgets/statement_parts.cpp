/*
 * Shows a statement or the state that stands in for it, and lists accounts in titled sections
 * whose rows lead to a ledger. The owner hands over the statement widget once, then calls
 * showFor() whenever loading, error or data change. A section keeps the account ids beside its
 * table rows, so that a chosen row can be turned back into an id and sent out through ledgerAsked.
 */
#include "features/accounting/widgets/statement_parts.h"

#include "core/date_text.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "widgets/text_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

StatementBody::StatementBody(const QString& name, QWidget* parent) : LoadStateStack(name, parent)
{
    m_pages = new QStackedWidget(this);
    auto* noData = new QLabel(QStringLiteral("No data"), m_pages);
    noData->setObjectName(name + QStringLiteral("NoData"));
    noData->setAlignment(Qt::AlignCenter);
    // Being added first gives this label index 0, which showFor() and the two queries below rely
    // on.
    m_pages->addWidget(noData);
    setContent(m_pages);
}

void StatementBody::setStatement(QWidget* statement)
{
    statement->setParent(m_pages);
    // The statement must land on index 1, so this is to be called once, before showFor() is asked
    // for a statement; a further widget would get index 2, which is never selected.
    m_pages->addWidget(statement);
}

void StatementBody::showFor(bool loading, const std::optional<QString>& error, bool hasStatement)
{
    // Loading outranks an error, and both outrank the statement, so an error still held during a
    // reload is not shown.
    if (loading) {
        showLoading();
        return;
    }
    if (error) {
        showError(QStringLiteral("Error: ") + *error);
        return;
    }
    m_pages->setCurrentIndex(hasStatement ? 1 : 0);
    showContent();
}

bool StatementBody::showsNoData() const
{
    // The inner index keeps its last value while loading or an error is up, so the outer page has
    // to be checked as well.
    return page() == Page::Content && m_pages->currentIndex() == 0;
}

bool StatementBody::showsStatement() const
{
    return page() == Page::Content && m_pages->currentIndex() == 1;
}

QString rangeLabel(const QDateTime& start, const QDateTime& end)
{
    return displayDate(start.date()) + QStringLiteral(" - ") + displayDate(end.date());
}

AccountSection::AccountSection(const QString& title, QColor colour, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("accountSection"));
    setStyleSheet(QStringLiteral("#accountSection { background: white; border: 1px solid %1; border-radius: 8px; }")
                      .arg(AppColors::border.name()));
    auto* column = new QVBoxLayout(this);
    // The one pixel margin keeps the title band and the table from painting over the section's
    // border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto* band = new QLabel(title, this);
    band->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 26); color: %4; font-size: 18px; font-weight: 700;"
                                       " padding: 10px 14px;")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(colour.name()));
    column->addWidget(band);
    m_model = new TextTableModel({"Account", "Code", "Amount"}, this);
    m_table = new TextTableView(this);
    m_table->setObjectName(QStringLiteral("sectionRows"));
    m_table->setModel(m_model);
    m_table->horizontalHeader()->hide();
    // The name takes what the code and the amount leave.
    QHeaderView* header = m_table->horizontalHeader();
    // The hidden header still governs the column widths.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->resizeSection(1, 56);
    header->resizeSection(2, 104);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_table);
    connect(m_table, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
}

void AccountSection::setAccounts(const std::vector<AccountDto>& accounts, std::optional<Extra> extra)
{
    std::vector<TableRow> rows;
    // Ids are refilled in the same order as the rows, so a row number is also an index into m_ids.
    m_ids.clear();
    for (const AccountDto& a : accounts) {
        rows.push_back({TableCell::plain(a.name), TableCell::coloured(a.code, AppColors::textGrey),
                        TableCell::plain(formatRupeesWhole(a.openingBalance))});
        m_ids.push_back(a.id);
    }
    // The extra row gets no id: after three accounts it is row 3 while m_ids ends at 2, so
    // choose() ignores it.
    if (extra)
        rows.push_back({TableCell::strong(extra->title), TableCell::plain({}),
                        TableCell::strong(formatRupeesWhole(extra->amount))});
    m_model->setRows(std::move(rows));
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    // The table is made as tall as its rows because its own scroll bar is off: four rows of 30
    // give 122. With no rows it is hidden and only the title band remains.
    m_table->setFixedHeight(int(m_model->rowCount()) * rowHeight + 2);
    m_table->setVisible(m_model->rowCount() > 0);
}

void AccountSection::choose(int row)
{
    if (row >= 0 && row < int(m_ids.size()))
        Q_EMIT ledgerAsked(m_ids[size_t(row)]);
}

} // namespace kelvora
