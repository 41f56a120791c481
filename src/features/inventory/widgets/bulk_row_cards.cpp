/*
 * Shows bulk rows as cards in three parts: a model that turns each row into texts, a delegate that
 * paints them, and a list view that tells the bin from the rest of the card. The model joins each
 * label to its value with a tab and the delegate splits them there again. The bin is painted by
 * the delegate but hit-tested in binRect(), so the margins in both must change together. New rows
 * either repaint the cards or reset the list, depending on whether they are the same row objects.
 */
#include "features/inventory/widgets/bulk_row_cards.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace kelvora {

namespace {

// Decimal text that keeps at least one decimal place (10 as 10.0, 2.5 as 2.5).
QString withDecimal(double v)
{
    return formatReal(v);
}

// A saved row reads "Saved" even if it still carries an error; StateRole tests in the same order,
// so the text and the mark agree.
QString stateText(const BulkRowFields& row)
{
    if (*row.isSaved)
        return QStringLiteral("Saved");
    return *row.error ? QStringLiteral("Error") : QStringLiteral("Pending");
}

class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(bool bin, QObject* parent) : QStyledItemDelegate(parent), m_bin(bin) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), BulkCardList::kCardHeight};
    }

    // Offsets must fit kCardHeight: of the 96 px the frame spans 6 to 90, the inner box starts at
    // 14, and the second text line runs from 68 to 88.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(12, 6, -12, -6);
        // The card the keys act on, while the list has the focus, has a teal edge.
        p->setPen(QPen((option.state & QStyle::State_HasFocus) ? AppColors::primary : AppColors::border, 1));
        p->setBrush(AppColors::white);
        // The half pixel puts the 1 px pen on pixel centres; on whole coordinates antialiasing
        // would smear the edge over two pixels.
        p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

        const QRect inner = card.adjusted(12, 8, -12, -8);
        QFont bold = option.font;
        bold.setBold(true);
        bold.setPixelSize(15);
        p->setFont(bold);
        p->setPen(AppColors::text);
        const int state = index.data(BulkCardsModel::StateRole).toInt(); // 1 saved, 2 error
        // The 60 px kept free hold the state mark (8 px gap and 16 px) and the bin at the right
        // end, so even a cut title meets neither.
        const QRect titleBox(inner.left(), inner.top(), inner.width() - 60, 22);
        const QString title = QFontMetrics(bold).elidedText(index.data(BulkCardsModel::TitleRole).toString(),
                                                            Qt::ElideRight, titleBox.width());
        p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
        // State 0, a pending row, gets no mark. The offset is measured from the title as cut, so
        // the mark follows the visible text.
        if (state != 0) {
            const int x = inner.left() + QFontMetrics(bold).horizontalAdvance(title) + 8;
            p->drawPixmap(QRect(x, inner.top() + 3, 16, 16),
                          shellIconPixmap(state == 1 ? QStringLiteral("checkCircle") : QStringLiteral("error"),
                                          state == 1 ? AppColors::success : AppColors::error, 16));
        }
        if (m_bin)
            p->drawPixmap(QRect(inner.right() - 20, inner.top() + 1, 20, 20),
                          shellIconPixmap(QStringLiteral("delete"), AppColors::error, 20));

        QFont small = option.font;
        small.setPixelSize(12);
        const QFontMetrics sm(small);
        for (int line = 0; line < 2; ++line) {
            const QStringList items = index.data(line == 0 ? BulkCardsModel::FirstLineRole : BulkCardsModel::SecondLineRole)
                                          .toStringList();
            const int y = inner.top() + 30 + line * 24;
            // Three equal columns: an item 360 px wide leaves 312 px inside, so they start at 0,
            // 104 and 208.
            const int third = inner.width() / 3;
            for (int i = 0; i < items.size(); ++i) {
                // Each item must hold a tab: without one indexOf() gives -1 and the whole text
                // would be drawn both as label and as value.
                const int sep = items[i].indexOf(QLatin1Char('\t'));
                const QString label = items[i].left(sep) + QLatin1Char(' ');
                const QString value = items[i].mid(sep + 1);
                const int x = inner.left() + i * third;
                p->setFont(small);
                p->setPen(AppColors::textGrey);
                p->drawText(QRect(x, y, third, 20), Qt::AlignLeft | Qt::AlignVCenter, label);
                p->setPen(AppColors::text);
                const int lw = sm.horizontalAdvance(label);
                // The value gets what its label leaves of the column, less 4 px so that a cut
                // value does not touch the next label.
                p->drawText(QRect(x + lw, y, third - lw - 4, 20), Qt::AlignLeft | Qt::AlignVCenter,
                            sm.elidedText(value, Qt::ElideRight, third - lw - 4));
            }
        }
        p->restore();
    }

private:
    bool m_bin;
};

} // namespace

BulkCardsModel::BulkCardsModel(QString noBatch, QObject* parent) : QAbstractListModel(parent), m_noBatch(std::move(noBatch)) {}

void BulkCardsModel::setRows(std::vector<BulkRowFields> rows)
{
    // The lengths are compared too, so an added, removed or moved row counts as a change and takes
    // the reset below.
    const bool same = std::equal(rows.begin(), rows.end(), m_rows.begin(), m_rows.end(),
                                 [](const BulkRowFields& a, const BulkRowFields& b) { return a.keep == b.keep; });
    if (same) {
        m_rows = std::move(rows);
        // An empty list has no first or last index to report.
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int BulkCardsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BulkCardsModel::data(const QModelIndex& index, int role) const
{
    // A row past the end yields an empty value instead of a read beyond m_rows.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const BulkRowFields& row = m_rows[size_t(index.row())];
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        // A name of blanks alone counts as none; any other is shown as typed, outer blanks
        // included.
        return row.name->trimmed().isEmpty() ? QStringLiteral("New Item") : *row.name;
    case FirstLineRole: {
        const QString batch = row.batchText();
        return QStringList{QStringLiteral("Batch:\t") + (batch.isEmpty() ? m_noBatch : batch),
                           QStringLiteral("Qty:\t") + withDecimal(*row.stockQuantity),
                           QStringLiteral("MRP:\t₹") + withDecimal(*row.mrp)};
    }
    case SecondLineRole: {
        const QString expiry = bulkExpiryText(*row.expiryDate);
        return QStringList{QStringLiteral("Expiry:\t") + (expiry.isEmpty() ? QStringLiteral("—") : expiry),
                           QStringLiteral("GST:\t") + withDecimal(*row.gstPercent) + QLatin1Char('%'),
                           QStringLiteral("Status:\t") + stateText(row)};
    }
    case StateRole:
        // The delegate relies on these numbers: 1 draws the check, 2 the error mark, 0 nothing.
        return *row.isSaved ? 1 : *row.error ? 2 : 0;
    default:
        return {};
    }
}

BulkCardList::BulkCardList(bool removable, QWidget* parent) : CardListView(parent), m_removable(removable)
{
    setObjectName(QStringLiteral("bulkCards"));
    m_model = new BulkCardsModel(removable ? QStringLiteral("-") : QString(), this);
    setModel(m_model);
    // The delegate gets the same flag that partAt() tests, so a bin is painted just where one can
    // be clicked.
    setItemDelegate(new CardDelegate(removable, this));
    // Holds because sizeHint() gives each card the same height; cards of differing heights would
    // be misplaced.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Only a reset reaches rowsChanged(); a repaint of the same row objects does not.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { rowsChanged(); });
}

QRect BulkCardList::binRect(int row) const
{
    const QRect item = visualRect(m_model->index(row));
    // 24 and 14 are the delegate's two insets added up (12 + 12 and 6 + 8). The result is the
    // painted 20 px bin with 4 px more on each side, as an easier target.
    const QRect inner = item.adjusted(24, 14, -24, -14);
    return QRect(inner.right() - 24, inner.top() - 3, 28, 28);
}

void BulkCardList::keyPressEvent(QKeyEvent* event)
{
    // Keys act on the card's body, not its bin; those cardKey() does not take go on to the base
    // class.
    if (!cardKey(event, m_model->rowCount(), cardPart, noPart))
        CardListView::keyPressEvent(event);
}

int BulkCardList::partAt(int row, const QPoint& pos) const
{
    return m_removable && binRect(row).contains(pos) ? binPart : cardPart;
}

} // namespace kelvora
