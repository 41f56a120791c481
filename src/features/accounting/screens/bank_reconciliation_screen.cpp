/*
 * Puts two lists of fixed example rows side by side and offers a button that works only while each
 * list has a current row. One helper builds both panels, and one delegate class draws their rows
 * from the data stored on the items. A change of the current row in either list runs
 * updateMatch(), which alone decides whether the button is enabled. Pressing it records nothing:
 * match() shows a notice and clears both choices, which disables the button again.
 */
#include "features/accounting/screens/bank_reconciliation_screen.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "features/accounting/widgets/books_card.h"
#include "widgets/sample_figures_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kelvora {
namespace {

// The item's own text holds the description; the date and the raw amount travel under these two
// roles, which panel() writes and the delegate reads.
constexpr int kDateRole = Qt::UserRole + 1;
constexpr int kAmountRole = Qt::UserRole + 2;

// A row: the date in small grey above the description, the amount at the right end in green or red;
// the chosen row on a faint tint of the accent colour.
class BankRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        const QRect r = option.rect;
        // The tint is laid down first, as anything painted before it would be covered by it.
        if (option.state & QStyle::State_Selected) {
            QColor tint = AppColors::primary;
            tint.setAlphaF(0.1);
            p->fillRect(r, tint);
        }
        p->setPen(AppColors::border);
        p->drawLine(r.bottomLeft(), r.bottomRight());
        const QRect inner = r.adjusted(16, 8, -16, -8);
        const double amount = index.data(kAmountRole).toDouble();
        const QString amountText = bankAmountText(amount);
        const QFont bold = interFont(14, QFont::Bold);
        // The amount is measured before the texts are placed, so that they end short of it. With
        // an amount 60 wide, 68 is kept free at the right, 8 of it as a gap.
        const int amountWidth = QFontMetrics(bold).horizontalAdvance(amountText) + 8;
        p->setFont(bold);
        // The sign alone picks the colour: 5000 is green, -15 is red, and zero counts as green.
        p->setPen(amount >= 0 ? AppColors::success : AppColors::error);
        p->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, amountText);
        const QRect texts = inner.adjusted(0, 0, -amountWidth, 0);
        p->setFont(interFont(12, QFont::Normal));
        p->setPen(AppColors::textGrey);
        p->drawText(texts, Qt::AlignLeft | Qt::AlignTop, index.data(kDateRole).toString());
        p->setFont(interFont(14, QFont::Medium));
        p->setPen(AppColors::text);
        p->drawText(texts, Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height is fixed: paint() takes 8 off the top and the bottom, which leaves 44 of the
        // 60 for the date above and the description below.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 60};
    }
};

} // namespace

QString bankAmountText(double amount)
{
    return formatMoney2(amount);
}

BankReconciliationScreen::BankReconciliationScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bankReconciliationScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    setBackgroundColour(bar, AppColors::white);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(24, 14, 24, 14);
    barRow->addWidget(styledLabel(QStringLiteral("Bank Reconciliation"), AppTypography::h2(), bar));
    barRow->addWidget(sampleFiguresMark(bar));
    barRow->addStretch();
    column->addWidget(bar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(16);
    QWidget* left = nullptr;
    QWidget* right = nullptr;
    // panel() returns the list and hands back the card around it through its last argument: the
    // screen lays out the cards but listens to the lists.
    m_statement = panel(QStringLiteral("Bank Statement Lines"),
                        {{"2023-10-01", "Deposit - Sales", 5000}, {"2023-10-02", "Payment - Vendor A", -1500},
                         {"2023-10-03", "Fee", -15}},
                        QStringLiteral("statementLines"), this, left);
    m_ledger = panel(QStringLiteral("Suggested Ledger Entries"),
                     {{"2023-10-01", "Cash Receipt 001", 5000}, {"2023-10-02", "Bill Payment 002", -1500}},
                     QStringLiteral("ledgerEntries"), this, right);
    m_match = new QPushButton(QStringLiteral("Match"), this);
    m_match->setObjectName(QStringLiteral("matchButton"));
    m_match->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; padding: 10px 22px;"
                                          " border-radius: 6px; }")
                               .arg(AppColors::primary.name())
                           + AppTheme::disabledButtonRules());
    row->addWidget(left, 1);
    row->addWidget(m_match, 0, Qt::AlignVCenter);
    row->addWidget(right, 1);
    column->addLayout(row, 1);

    // Connected after both lists are filled, so building them does not call updateMatch() while
    // m_match is still null.
    connect(m_statement, &QListWidget::currentRowChanged, this, &BankReconciliationScreen::updateMatch);
    connect(m_ledger, &QListWidget::currentRowChanged, this, &BankReconciliationScreen::updateMatch);
    connect(m_match, &QPushButton::clicked, this, &BankReconciliationScreen::match);
    // A new button is enabled and no row has changed since the connections were made, so the first
    // state has to be set by hand.
    updateMatch();
}

QListWidget* BankReconciliationScreen::panel(const QString& title, const std::vector<BankRow>& rows,
                                             const QString& name, QWidget* parent, QWidget*& box)
{
    auto* card = booksCard(name + QStringLiteral("Panel"), parent);
    auto* column = new QVBoxLayout(card);
    // The side margins of 1 let the rows' tint and lines run almost to the card's edge. The
    // heading brings its own inset of 16, the same as the delegate gives the row texts, so that
    // they line up.
    column->setContentsMargins(1, 12, 1, 1);
    column->setSpacing(8);
    auto* heading = styledLabel(title, AppTypography::bold().withSize(18), card);
    heading->setContentsMargins(16, 0, 16, 0);
    column->addWidget(heading);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
    column->addWidget(divider);
    auto* list = new QListWidget(card);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    list->setItemDelegate(new BankRowDelegate(list));
    for (const BankRow& r : rows) {
        // An item built with the list as its parent is appended to it and owned by it, which keeps
        // the rows in the order given.
        auto* item = new QListWidgetItem(r.description, list);
        item->setData(kDateRole, r.date);
        item->setData(kAmountRole, r.amount);
    }
    list->setCurrentRow(-1);
    column->addWidget(list, 1);
    box = card;
    return list;
}

void BankReconciliationScreen::updateMatch()
{
    // Row -1 means that the list has no current row. One choice alone is not enough: rows 0 and -1
    // leave the button disabled.
    m_match->setEnabled(m_statement->currentRow() >= 0 && m_ledger->currentRow() >= 0);
}

void BankReconciliationScreen::match()
{
    if (!m_match->isEnabled())
        return;
    AppNotification::snackBar(this, QStringLiteral("Matching is not available yet: nothing was recorded"));
    for (QListWidget* list : {m_statement, m_ledger}) {
        // Qt keeps the current row and the selection apart: updateMatch() looks at the first, the
        // delegate's tint at the second, so both are cleared.
        list->setCurrentRow(-1);
        list->clearSelection();
    }
    updateMatch();
}

} // namespace kelvora
