/*
 * Filters lab orders into list rows and paints them. The model holds the orders, a search text for
 * each at the same index, and the list of indices that pass the tab and the search; a view's row
 * is a position in that last list. A new load rebuilds all three, while a changed filter rebuilds
 * only the indices. The delegate gets a pointer to the order through a role and draws from it
 * directly, so nothing is copied per row, but the pointer lasts only until the next load.
 */
#include "features/hms/widgets/lab_queue.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/logic/lab_rules.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/card_painting.h"

#include <QPainter>

#include <algorithm>

namespace kelvora {

LabQueueModel::LabQueueModel(QObject* parent) : QAbstractListModel(parent) {}

// Takes over the orders and applies the tab and search already in force; the selected id survives
// the load too. The filter loop is repeated here because refilter() opens a model reset of its
// own, and resets must not be nested.
void LabQueueModel::setOrders(std::vector<LabOrderDto> orders)
{
    beginResetModel();
    m_orders = std::move(orders);
    m_haystacks.clear();
    m_haystacks.reserve(m_orders.size());
    for (const LabOrderDto& o : m_orders)
        m_haystacks.push_back(hms::labSearchText(o));
    m_shown.clear();
    // If order 1 of three fails the filter, the list becomes 0, 2, and row 1 then means order 2.
    for (int i = 0; i < int(m_orders.size()); ++i)
        if (hms::inTab(m_orders[size_t(i)].status, m_tab) && hms::matchesSearch(m_haystacks[size_t(i)], m_needle))
            m_shown.push_back(i);
    endResetModel();
}

void LabQueueModel::setFilter(int tab, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    // A reset makes views drop their current index, so typing only a trailing blank must not cause
    // one.
    if (tab == m_tab && needle == m_needle)
        return;
    m_tab = tab;
    m_needle = needle;
    refilter();
}

// Relies on the search texts matching the orders index by index; it never rebuilds them.
void LabQueueModel::refilter()
{
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < int(m_orders.size()); ++i)
        if (hms::inTab(m_orders[size_t(i)].status, m_tab) && hms::matchesSearch(m_haystacks[size_t(i)], m_needle))
            m_shown.push_back(i);
    endResetModel();
}

void LabQueueModel::setSelectedId(const QString& id)
{
    m_selectedId = id;
    // Repaints every shown row, which covers both the old and the new selection without looking up
    // either. With no rows there is no valid last index to name. An id that is filtered out is
    // kept and marks its row once it shows again.
    if (!m_shown.empty())
        Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1));
}

int LabQueueModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant LabQueueModel::data(const QModelIndex& index, int role) const
{
    // orderAt() does no range check of its own, so this guard must come first.
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return {};
    const LabOrderDto& o = orderAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return hms::patientName(o);
    case Qt::AccessibleTextRole: return hms::patientName(o) + QStringLiteral(", ") + hms::labStatusChip(o.status).text;
    // Points into m_orders and is stored as const void*; a reader must ask for exactly that type
    // and then cast. Don't keep it past setOrders().
    case orderRole: return QVariant::fromValue(static_cast<const void*>(&o));
    // The delegate reads this role by the same bare number, so change both together.
    case Qt::UserRole + 2: return o.id == m_selectedId;
    default: return {};
    }
}

QSize LabQueueDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

void LabQueueDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* o = static_cast<const LabOrderDto*>(index.data(LabQueueModel::orderRole).value<const void*>());
    if (!o)
        return;
    // The mark follows the model's selected id, not the view's own selection state.
    const bool selected = index.data(Qt::UserRole + 2).toBool();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(r, selected ? AppColors::primaryTint : QColor(Qt::white));
    if (selected)
        p->fillRect(QRect(r.left(), r.top(), 4, r.height()), AppColors::primary);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(AppColors::primary, 1, Qt::DotLine));
        p->drawRect(r.adjusted(1, 1, -2, -2));
    }
    p->setPen(AppColors::border);
    p->drawLine(r.bottomLeft(), r.bottomRight());

    const QString name = hms::patientName(*o);
    const QRect avatar(r.left() + 14, r.top() + 12, 32, 32);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::highlight);
    p->drawEllipse(avatar);
    p->setPen(AppColors::primaryDark);
    p->setFont(interFont(14, QFont::Bold));
    p->drawText(avatar, Qt::AlignCenter, name.isEmpty() ? QStringLiteral("P") : name.left(1).toUpper());

    const hms::Chip chip = hms::labStatusChip(o->status);
    p->setFont(interFont(10, QFont::Bold));
    // The badge's width is worked out here to place its left edge and to limit the name. In a row
    // 300 px wide starting at 0, `left` is 57 and `right` 287; a 58 px text gives a 70 px chip at
    // 217, and the name gets 287 - 70 - 8 - 57 = 152 px.
    const int chipWidth = QFontMetrics(p->font()).horizontalAdvance(chip.text) + 12;
    const int left = avatar.right() + 12;
    const int right = r.right() - 12;
    paintCardBadge(p, right - chipWidth, QRect(r.left(), r.top() + 10, r.width(), 18), chip.text, chip.colour);

    p->setFont(interFont(13, QFont::DemiBold));
    p->setPen(AppColors::text);
    const QFontMetrics nameMetrics(p->font());
    p->drawText(QRect(left, r.top() + 8, right - chipWidth - 8 - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(name, Qt::ElideRight, right - chipWidth - 8 - left));
    p->setFont(interFont(11, QFont::Normal));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(left, r.top() + 27, right - left, 16), Qt::AlignLeft | Qt::AlignVCenter,
                o->patient ? hms::mrnBadge(o->patient->mrn) : QStringLiteral("No MRN"));

    // The bottom line is filled from the right: time, then test count, and the doctor's name gets
    // what remains. With the same row, a 90 px time and a 50 px badge put the badge at 137 and
    // leave 72 px for the name.
    const QRect line(left, r.top() + 46, right - left, 18);
    p->setPen(AppColors::textSecondary);
    const QFontMetrics small(p->font());
    const QString time = hms::localText(o->orderedAt, QStringLiteral("MMM d, hh:mm AP"));
    const int timeWidth = small.horizontalAdvance(time);
    p->drawText(QRect(right - timeWidth, line.top(), timeWidth, line.height()), Qt::AlignRight | Qt::AlignVCenter, time);
    const QString tests = hms::testCount(int(o->results.size()));
    const int testsWidth = small.horizontalAdvance(tests) + 12;
    const int testsLeft = right - timeWidth - 10 - testsWidth;
    paintCardBadge(p, testsLeft, line, tests, AppColors::textGrey);
    // Set again after the badge so that the text is drawn in the font `small` measured, whatever
    // state the badge painting leaves behind.
    p->setFont(interFont(11, QFont::Normal));
    p->setPen(AppColors::textSecondary);
    p->drawText(QRect(left, line.top(), testsLeft - 8 - left, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                small.elidedText(hms::orderingDoctor(*o), Qt::ElideRight, std::max(0, testsLeft - 8 - left)));
    p->restore();
}

} // namespace kelvora
