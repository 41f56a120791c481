/*
 * Flattens the grouped search results into list rows and paints them. The model's show stores a
 * copy of the search state with a list of lines, each pointing at a group and perhaps one of its
 * batches; data and rowHeight look a row up through that line. The two must therefore always
 * change together, or a line could point past the end of its group. The delegate reads nothing but
 * the model's roles, and its geometry depends on the heights rowHeight gives.
 */
#include "features/premium_pos_search/widgets/pos_search_results_model.h"

#include "core/date_text.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/pos_icons.h"
#include "features/premium_pos_search/providers/search_pipeline.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvora {

namespace {

const QColor kExpiring = AppColors::red600;

// "MRP: ₹" + mrp, else the selling price, else 0, each as stored.
QString priceText(const MedicineRow& batch)
{
    // A missing or empty text is passed over, but a stored "0" counts as a price and stops the
    // search. The prefix stays "MRP" when the selling price is the one used.
    for (const StoredNumber* price : {&batch.mrp, &batch.sellingPrice})
        if (const auto& value = price->text(); value && !value->isEmpty())
            return QStringLiteral("MRP: ₹") + *value;
    return QStringLiteral("MRP: ₹0");
}

} // namespace

void PosSearchResultsModel::show(const PremiumPosSearchState& state, bool compact)
{
    // With two products, the first expanded and holding two batches, the lines are {0,-1}, {0,0},
    // {0,1}, {1,-1}. An expandedIndex that matches no group leaves only product lines.
    std::vector<Line> lines;
    for (int g = 0; g < int(state.groupedResults.size()); ++g) {
        lines.push_back({g, -1});
        if (state.expandedIndex == g)
            for (int b = 0; b < int(state.groupedResults[g].batches.size()); ++b)
                lines.push_back({g, b});
    }
    // Equal lines and layout mean the same row count and the same heights, so announcing changed
    // data is enough, as when only the selection moves. A reset would make the view drop its
    // current index and selection. The emptiness check keeps index(-1) out of the signal.
    if (lines == m_lines && compact == m_compact) {
        m_state = state;
        if (!m_lines.empty())
            Q_EMIT dataChanged(index(0), index(int(m_lines.size()) - 1));
        return;
    }
    // State, lines and compact flag are swapped inside one reset, so a view never asks for rows
    // while they disagree.
    beginResetModel();
    m_state = state;
    m_lines = std::move(lines);
    m_compact = compact;
    endResetModel();
}

int PosSearchResultsModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int PosSearchResultsModel::rowOf(int group, int batch) const
{
    // With batch left at -1 this finds the product's own line. A batch of a product that is not
    // expanded has no line and gives -1, so callers must check before using the row.
    for (int row = 0; row < int(m_lines.size()); ++row)
        if (m_lines[row].group == group && m_lines[row].batch == batch)
            return row;
    return -1;
}

int PosSearchResultsModel::rowHeight(int row) const
{
    // The row is not checked here; it must lie within the current lines.
    const Line& l = m_lines[row];
    if (l.batch < 0)
        return m_compact ? compactProductHeight : productHeight;
    const int count = int(m_state.groupedResults[l.group].batches.size());
    // The padding of 8 is shared by the outer batch lines: three batches measure 48, 44 and 48,
    // and a single one gets both halves, 52. Subtracting the first half rather than halving twice
    // keeps the total right for an odd padding.
    int height = batchHeight;
    if (l.batch == 0)
        height += batchAreaPadding / 2;
    if (l.batch == count - 1)
        height += batchAreaPadding - batchAreaPadding / 2;
    return height;
}

QVariant PosSearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    const Line& l = m_lines[index.row()];
    const ProductGroup& group = m_state.groupedResults[l.group];
    const bool isBatch = l.batch >= 0;
    switch (role) {
    case IsBatchRole:
        return isBatch;
    case IsMasterRole:
        return group.isMasterData;
    case SelectedRole:
        // The highlight is on either a product or a batch, never both: a batch needs its own index
        // selected in the expanded group, while a product needs selectedBatchIndex to be negative.
        if (isBatch)
            return m_state.expandedIndex == l.group && m_state.selectedBatchIndex == l.batch;
        return m_state.selectedIndex == l.group && m_state.selectedBatchIndex < 0;
    case ArrowRole:
        if (isBatch || group.batches.size() < 2)
            return 0;
        return m_state.expandedIndex == l.group ? 2 : 1;
    case Qt::SizeHintRole:
        return QSize(0, rowHeight(index.row()));
    default:
        break;
    }
    // The roles that mean the same for both kinds of line have returned by now; the rest differ,
    // so product lines are finished here before a batch is looked up.
    if (!isBatch) {
        switch (role) {
        case Qt::DisplayRole:
            return group.name;
        case BadgeRole:
            return group.isMasterData ? QStringLiteral("Master Data")
                                      : pos_search::totalText(group.totalStock) + QStringLiteral(" in stock");
        case SubRole:
            // The empty text is also a signal: paint uses it to choose the single-line layout.
            if (!m_compact || group.isMasterData)
                return QString();
            return QStringLiteral("Stock: ") + pos_search::totalText(group.totalStock) + QStringLiteral("  •  Batches: ") +
                   QString::number(group.batches.size());
        default:
            return {};
        }
    }
    const MedicineRow& batch = group.batches[l.batch];
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("Batch: ") + batch.batchNumber.value_or(QStringLiteral("N/A"));
    case SubRole:
        // The stored moment's day on India's calendar (a text that is no date as it is).
        return QStringLiteral("Exp: ") + (batch.expiryDate && !batch.expiryDate->isEmpty()
                                               ? expiryText(*batch.expiryDate, QStringLiteral("yyyy-MM-dd"))
                                               : QStringLiteral("N/A"));
    case BadgeRole:
        return priceText(batch);
    case SubEndRole:
        return QStringLiteral("Stock: ") + formatReal(batch.stockQuantity);
    case ExpiringRole:
        return pos_search::isExpiring(batch.expiryDate);
    default:
        return {};
    }
}

QSize PosSearchResultsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The model supplies only the height, its width being 0, so the width comes from the view's
    // rectangle.
    return QSize(option.rect.width(), index.data(Qt::SizeHintRole).toSize().height());
}

void PosSearchResultsDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace AppColors;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const bool selected = index.data(PosSearchResultsModel::SelectedRole).toBool();
    const bool isBatch = index.data(PosSearchResultsModel::IsBatchRole).toBool();
    const int indent = isBatch ? 40 : 0;
    const QRect line = r.adjusted(6 + indent, isBatch ? 2 : 3, -6, isBatch ? -2 : -3);
    // Filled over the full row, not the inset line, so neighbouring batch rows join into one grey
    // band. It must come before the highlight, which would otherwise be covered.
    if (isBatch)
        p->fillRect(QRect(r.left(), r.top(), r.width(), r.height()), AppColors::grey50);
    if (selected) {
        QPainterPath box;
        box.addRoundedRect(QRectF(line), 8, 8);
        p->fillPath(box, highlight);
        p->setPen(QPen(primary, 1));
        p->drawPath(box);
    }

    const QFontMetrics bodyMetrics(interFont(14, QFont::DemiBold));
    if (!isBatch) {
        const bool master = index.data(PosSearchResultsModel::IsMasterRole).toBool();
        // Without a second text the icon is centred, (42 - 28) / 2 = 7 below the line's top; with
        // one it sits 8 below, level with the name.
        const QString sub = index.data(PosSearchResultsModel::SubRole).toString();
        // icon
        const QRect iconBox(line.left() + 8, line.top() + (sub.isEmpty() ? (line.height() - 28) / 2 : 8), 28, 28);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(iconBox), 6, 6);
        p->fillPath(tile, master ? AppColors::blue50 : primaryTint);
        p->drawPixmap(iconBox.adjusted(5, 5, -5, -5),
                      posIcon(master ? PosIcon::Cloud : PosIcon::Medicine, master ? AppColors::blue600 : primary, 18).pixmap(18, 18));
        // end: badge or tag, and the arrow
        int right = line.right() - 8;
        // The right side is laid out from the edge inwards. An arrow uses up 22, its 16 and a gap
        // of 6, and without one the badge moves out to the edge.
        const int arrow = index.data(PosSearchResultsModel::ArrowRole).toInt();
        if (arrow) {
            const QRect arrowBox(right - 16, line.top() + (line.height() - 16) / 2, 16, 16);
            p->drawPixmap(arrowBox, posIcon(arrow == 2 ? PosIcon::ChevronUp : PosIcon::ChevronDown, textGrey, 16).pixmap(16, 16));
            right -= 22;
        }
        const QString badge = index.data(PosSearchResultsModel::BadgeRole).toString();
        const QFont badgeFont = interFont(11, QFont::DemiBold);
        const QFontMetrics badgeMetrics(badgeFont);
        const int badgeWidth = badgeMetrics.horizontalAdvance(badge) + 16;
        const QRect badgeBox(right - badgeWidth, line.top() + (line.height() - 22) / 2, badgeWidth, 22);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(badgeBox), 11, 11);
        p->fillPath(pill, master ? AppColors::blue50 : AppColors::emerald50);
        p->setFont(badgeFont);
        p->setPen(master ? AppColors::blue700 : AppColors::emerald700);
        p->drawText(badgeBox, Qt::AlignCenter, badge);
        // name, and the compact layout's stock line
        const int textLeft = iconBox.right() + 10;
        // The name gets what the icon and badge leave over; the floor of 0 stops a very narrow row
        // from giving a negative width.
        const int textWidth = std::max(0, badgeBox.left() - 8 - textLeft);
        p->setFont(interFont(14, QFont::DemiBold));
        p->setPen(selected ? primary : text);
        // bodyMetrics was made from the same font as the one set just above. If the two differ,
        // the name is cut at the wrong place.
        const QString name = bodyMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth);
        if (sub.isEmpty()) {
            p->drawText(QRect(textLeft, line.top(), textWidth, line.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        } else {
            p->drawText(QRect(textLeft, line.top() + 8, textWidth, 22), Qt::AlignVCenter | Qt::AlignLeft, name);
            // The font is set before the stock line is shortened, because the metrics are read
            // back from the painter.
            p->setFont(interFont(12, QFont::Normal));
            p->setPen(textGrey);
            p->drawText(QRect(textLeft, line.top() + 32, textWidth, 18), Qt::AlignVCenter | Qt::AlignLeft,
                        QFontMetrics(p->font()).elidedText(sub, Qt::ElideRight, textWidth));
        }
        // This early return needs its own restore to match the save at the top.
        p->restore();
        return;
    }

    // batch line: number and expiry on the left, price and stock on the right
    const int half = line.height() / 2;
    const QRect top(line.left() + 10, line.top() + 3, line.width() - 20, half - 3);
    const QRect bottom(line.left() + 10, line.top() + half, line.width() - 20, half - 3);
    p->setFont(interFont(13, QFont::DemiBold));
    p->setPen(text);
    p->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    p->setPen(primaryDark);
    p->drawText(top, Qt::AlignRight | Qt::AlignVCenter, index.data(PosSearchResultsModel::BadgeRole).toString());
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(index.data(PosSearchResultsModel::ExpiringRole).toBool() ? kExpiring : textGrey);
    p->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, index.data(PosSearchResultsModel::SubRole).toString());
    p->setPen(textGrey);
    p->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, index.data(PosSearchResultsModel::SubEndRole).toString());
    p->restore();
}

} // namespace kelvora
