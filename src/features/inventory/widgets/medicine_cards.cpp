/*
 * Lays out, paints and handles a long list of medicine cards. One geometry function places all
 * parts of a card, and both the painting and the click test use it, so a part is hit where it is
 * drawn. The model holds the rows, the selected ids and a number raised by each show(); the
 * delegate files its finished card pictures under that number, so new data makes old pictures
 * unusable. Parts that look alike on many cards are kept as well, in Qt's global pixmap cache. The
 * view passes its width to the delegate, reports clicks and keys as card parts, and repaints while
 * a selection change is animated.
 */
#include "features/inventory/widgets/medicine_cards.h"

#include "core/clock_transitions.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>

namespace kelvora {

namespace {

const QColor kTeal = AppColors::primary;
const QColor kRed = AppColors::red600;
const QColor kBlueGrey = AppColors::blueGrey;
const QColor kDarkRed = AppColors::red800;
const QColor kLightRed = AppColors::red100;
const QColor kDarkAmber = AppColors::amber800;
const QColor kLightAmber = AppColors::amber100;

// The label also names the button's cached picture, so two buttons with the same label and size
// would share one.
struct ActionButton {
    const char* icon;
    const char* label;
    QColor colour;
};
const ActionButton kHistory{"history", "History", kBlueGrey};
const ActionButton kEdit{"edit", "Edit", kTeal};
const ActionButton kDelete{"delete", "Delete", kRed};

QFont buttonFont() { return interFont(12, QFont::Bold); }

int measureButton(const ActionButton& b)
{
    // 14 px of icon, 6 px between icon and label and 10 px at either end: a label 40 px wide makes
    // a button of 80. paintChipButton places the icon at 10 and the text at 30 to match.
    return QFontMetrics(buttonFont()).horizontalAdvance(QString::fromLatin1(b.label)) + 14 + 6 + 20;
}

// The buttons' widths are asked on every paint and every click: measured once.
int buttonWidth(const ActionButton& b)
{
    // Measured on the first call and not at file scope, because font metrics need the running
    // application.
    static const int history = measureButton(kHistory), edit = measureButton(kEdit), remove = measureButton(kDelete);
    // Buttons are told apart by address, so pass the constants themselves: a copy of kHistory
    // would get the width of the delete button.
    return &b == &kHistory ? history : &b == &kEdit ? edit : remove;
}

// A part that looks the same on every card it is on (a button, the tile, a badge, a caption), painted
// once per look and pixel ratio and then copied: laying out text and filling rounded shapes is most of
// what painting a card costs.
template <class Paint>
QPixmap stamp(const QString& look, QSize size, qreal ratio, Paint paint)
{
    // The key must name everything the painting depends on, or a picture of another look is
    // returned. The tile at pixel ratio 2 becomes "medicineCard/tile/40x40@2"; the prefix keeps
    // clear of other users of the global cache.
    const QString key = QStringLiteral("medicineCard/") + look + QLatin1Char('/') + QString::number(size.width())
                        + QLatin1Char('x') + QString::number(size.height()) + QLatin1Char('@') + QString::number(ratio);
    QPixmap pixmap;
    // Qt may drop entries when the cache is full; the part is then simply painted again.
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // Allocated in device pixels, while the ratio set next lets `paint` go on in logical units: a
    // 40 x 40 part at ratio 2 has 80 x 80 pixels. The ratio must be set before the painter opens.
    pixmap = QPixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(&p, QRect(QPoint(0, 0), size));
    // Painting has to end before the pixmap is shared with the cache.
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

qreal ratioOf(const QPainter* p)
{
    // Falls back to a ratio of 1 for a painter without a device.
    return p->device() ? p->device()->devicePixelRatioF() : 1.0;
}

// A line of text in `font` and `colour`, stamped, placed in `r` as `align` (left, right or centred) and
// centred vertically; it may stand out of `r` as drawn text does.
void paintStampedText(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& colour,
                      Qt::Alignment align)
{
    const QFontMetrics fm(font);
    // One spare pixel on each side, so that glyphs reaching a little past their advance are not
    // cut off. The placement below takes that pixel back.
    const QSize size(fm.horizontalAdvance(text) + 2, fm.height());
    // The arguments are filled in with one call, so a "%2" inside the text itself is not taken for
    // a placeholder.
    const QPixmap pixmap = stamp(QStringLiteral("text/%1/%2/%3").arg(text, font.key(), colour.name(QColor::HexArgb)), size,
                                 ratioOf(p), [&](QPainter* s, const QRect& area) {
                                     s->setFont(font);
                                     s->setPen(colour);
                                     s->drawText(area.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
                                 });
    int x = r.left() - 1;
    // QRect::right() is the last pixel inside, hence the first + 1; the second lets the spare
    // pixel hang over. In a rectangle from 0, 100 wide, a pixmap of 42 starts at 59 and its 40 px
    // of text end exactly at the edge.
    if (align & Qt::AlignRight)
        x = r.right() + 1 - size.width() + 1;
    else if (align & Qt::AlignHCenter)
        x = r.left() + (r.width() - size.width()) / 2;
    p->drawPixmap(x, r.top() + (r.height() - size.height()) / 2, pixmap);
}

constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 6;
constexpr int kSwitchGroupWidth = 78;
// Room for the caption (0 to 14) and the value (16 to 36) that paintFigure draws.
constexpr int kFiguresHeight = 38;

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

void paintChipButton(QPainter* p, const QRect& r, const ActionButton& b)
{
    const QPixmap button = stamp(QStringLiteral("button/") + QString::fromLatin1(b.label), r.size(), ratioOf(p),
                                 [&](QPainter* s, const QRect& area) {
                                     QColor fill = b.colour;
                                     fill.setAlpha(18);
                                     s->setPen(QPen(b.colour, 1));
                                     s->setBrush(fill);
                                     s->drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
                                     s->drawPixmap(area.left() + 10, area.center().y() - 7,
                                                   shellIconPixmap(QString::fromLatin1(b.icon), b.colour, 14));
                                     s->setFont(buttonFont());
                                     s->setPen(b.colour);
                                     s->drawText(area.adjusted(30, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                                 QString::fromLatin1(b.label));
                                 });
    p->drawPixmap(r.topLeft(), button);
}

// A switch drawn at 60 % of its usual 40 x 22.
void paintSwitch(QPainter* p, const QRect& r, bool on)
{
    p->setPen(Qt::NoPen);
    p->setBrush(on ? kTeal : AppColors::hint);
    p->drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
    const qreal d = r.height() - 4;
    // In the 24 x 13 switch the knob is 9 wide. It starts at 2 when off and at 23 - 9 - 1 = 13
    // when on, which leaves 2 px free on either side.
    const qreal x = on ? r.right() - d - 1 : r.left() + 2;
    p->setBrush(AppColors::white);
    p->drawEllipse(QRectF(x, r.top() + 2, d, d));
}

// A caption above a value, aligned as `align`.
void paintFigure(QPainter* p, const QRect& r, const QString& caption, const QString& value, const QColor& valueColour,
                 Qt::Alignment align, const QFont& captionFont, const QFont& valueFont)
{
    // Without a caption its space stays empty, so the value still lines up with those beside it.
    if (!caption.isEmpty())
        paintStampedText(p, QRect(r.left(), r.top(), r.width(), 14), caption, captionFont, AppColors::textGrey, align);
    // The value is drawn directly, unlike the caption: it differs from card to card and would
    // crowd the cache.
    p->setFont(valueFont);
    p->setPen(valueColour);
    p->drawText(QRect(r.left(), r.top() + 16, r.width(), 20), align | Qt::AlignVCenter,
                QFontMetrics(valueFont).elidedText(value, Qt::ElideRight, r.width()));
}

} // namespace

// A card has room for one badge, so the order of the tests is the ranking: a medicine both low in
// stock and expiring soon shows "Low Stock", and an expired one shows "Expired" whatever else
// holds.
std::optional<MedicineBadge> medicineBadge(const MedicineListItemDto& m)
{
    if (m.isExpired)
        return MedicineBadge{QStringLiteral("Expired"), kDarkRed, kLightRed};
    if (m.isLowStock)
        return MedicineBadge{QStringLiteral("Low Stock"), kDarkAmber, kLightAmber};
    if (m.isExpiringSoon)
        return MedicineBadge{QStringLiteral("Expiring"), kDarkAmber, kLightAmber};
    return std::nullopt;
}

// Decides whether the card has the billing switch. Painting and click testing both ask here; if
// they disagreed, the space for the switch would exist in one and not in the other.
bool offersAllowBilling(const MedicineListItemDto& m)
{
    return m.isExpired || m.stockQuantity <= 0;
}

// Checks the small targets first and falls back to the card as a whole. An empty geometry, as
// given for a row out of range, contains no point and yields None.
MedicineCardPart MedicineCardGeometry::partAt(const QPoint& pos) const
{
    if (!card.contains(pos))
        return MedicineCardPart::None;
    // A margin of 6 px makes the 20 px box a target of 32. Emptiness is tested first because
    // widening an absent, empty rectangle would turn it into a real one around the origin.
    if (!checkbox.isEmpty() && checkbox.adjusted(-6, -6, 6, 6).contains(pos))
        return MedicineCardPart::Checkbox;
    if (!toggle.isEmpty() && toggle.adjusted(-6, -6, 6, 6).contains(pos))
        return MedicineCardPart::AllowBilling;
    if (!history.isEmpty() && history.contains(pos))
        return MedicineCardPart::History;
    if (edit.contains(pos))
        return MedicineCardPart::Edit;
    if (remove.contains(pos))
        return MedicineCardPart::Delete;
    return MedicineCardPart::Card;
}

// --- model

MedicineListModel::MedicineListModel(QObject* parent)
    : QAbstractListModel(parent), m_turning(new ClockTransitions(selectionChange, this))
{
}

void MedicineListModel::show(MedicineRows medicines, QSet<QString> selected, bool selectionMode)
{
    // The old and new selections are compared before the old one is replaced, so that just the ids
    // that changed sides start an animation.
    for (const QString& id : selected)
        if (!m_selected.contains(id))
            m_turning->moveTo(id, true);
    for (const QString& id : std::as_const(m_selected))
        if (!selected.contains(id))
            m_turning->moveTo(id, false);
    // Marks the delegate's pictures of the former rows as outdated; without it a row number could
    // bring up the previous medicine's card.
    ++m_showing;
    beginResetModel();
    // Null rows stand for an empty list.
    m_medicines = medicines ? std::move(medicines) : noMedicines();
    m_selected = std::move(selected);
    m_selectionMode = selectionMode;
    endResetModel();
}

int MedicineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : medicineCount();
}

QVariant MedicineListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= medicineCount() || role != Qt::DisplayRole)
        return {};
    return medicine(index.row()).name;
}

bool MedicineListModel::isSelected(int row) const
{
    // The selection is kept by id, so it stays with its medicine when the rows are reordered or
    // filtered.
    return row >= 0 && row < medicineCount() && m_selected.contains(medicine(row).id);
}

// How far the card is on its way to selected, from 0 to 1. With nothing moving the plain end value
// is returned without asking the transitions.
double MedicineListModel::selectionAmount(int row) const
{
    if (row < 0 || row >= medicineCount())
        return 0;
    const bool selected = isSelected(row);
    return m_turning->isMoving() ? m_turning->value(medicine(row).id, selected) : (selected ? 1.0 : 0.0);
}

// --- delegate

MedicineCardDelegate::MedicineCardDelegate(const MedicineListModel* model, QObject* parent)
    : QStyledItemDelegate(parent),
      m_model(model),
      m_fonts{interFont(16, QFont::DemiBold), interFont(12, QFont::Normal), interFont(12, QFont::Medium),
              interFont(11, QFont::Normal),   interFont(14, QFont::Medium), interFont(14, QFont::Bold),
              interFont(11, QFont::DemiBold), interFont(10, QFont::Medium)}
{
}

// Works from the item rectangle and three flags alone, so the painter and the view get the same
// result for the same input. Parts not offered keep an empty rectangle, and that emptiness is what
// paintCard and partAt test.
MedicineCardGeometry MedicineCardDelegate::geometry(const QRect& item, bool selectionMode, bool withHistory,
                                                    bool withSwitch)
{
    MedicineCardGeometry g;
    g.oneRow = contentWidth(item.width()) >= oneRowFrom;
    // Leaves 6 px above and below inside the item, which makes 12 px between two cards.
    g.card = QRect(item.left() + outerMargin, item.top() + 6, item.width() - 2 * outerMargin,
                   (g.oneRow ? oneRowHeight : twoRowHeight) - 12);
    const QRect content = g.card.adjusted(padding, padding, -padding, -padding);

    int x = content.left();
    if (selectionMode) {
        g.checkbox = QRect(x, content.top() + 10, 20, 20);
        x = g.checkbox.right() + 12;
    }
    g.tile = QRect(x, content.top(), 40, 40);
    g.badge = QRect(content.right() - 90, content.top(), 90, 22);
    // Ends 8 px before the badge's slot; paintCard widens the text over the slot when there is no
    // badge.
    g.title = QRect(g.tile.right() + 12, content.top(), g.badge.left() - 8 - (g.tile.right() + 12), 56);
    g.dividerY = content.top() + 64;
    g.rack = QRect(content.left(), g.dividerY + 8, content.width(), 18);

    // The actions: the switch group (when offered), then the buttons, right-aligned.
    int actionsWidth = 0;
    // Each optional part brings the gap that follows it, while the delete button, last in line,
    // has none. The sum must match the placement at the end of this function.
    if (withSwitch)
        actionsWidth += kSwitchGroupWidth + kButtonGap;
    if (withHistory)
        actionsWidth += buttonWidth(kHistory) + kButtonGap;
    actionsWidth += buttonWidth(kEdit) + kButtonGap + buttonWidth(kDelete);

    const int figuresTop = g.rack.bottom() + 8;
    int actionsTop = figuresTop + (kFiguresHeight - kButtonHeight) / 2;
    if (g.oneRow) {
        // What the actions and a 12 px gap leave over is split 2 : 3 : 2, with the rounding rest
        // going to the stock. For a content width of 700 and actions of 220, free is 468 and a
        // share 66, giving 132, 198 and 138. Too narrow a card gives 0 instead of negative widths.
        const int free = std::max(0, content.width() - actionsWidth - 12);
        const int share = free / 7;
        g.price = QRect(content.left(), figuresTop, 2 * share, kFiguresHeight);
        g.expiry = QRect(g.price.right() + 1, figuresTop, 3 * share, kFiguresHeight);
        g.stock = QRect(g.expiry.right() + 1, figuresTop, free - 5 * share, kFiguresHeight);
    } else {
        const int third = content.width() / 3;
        g.price = QRect(content.left(), figuresTop, third, kFiguresHeight);
        g.expiry = QRect(g.price.right() + 1, figuresTop, third, kFiguresHeight);
        // The stock figure takes what the division drops: 100 px become 33, 33 and 34.
        g.stock = QRect(g.expiry.right() + 1, figuresTop, content.width() - 2 * third, kFiguresHeight);
        // In the two-row arrangement the actions move to a line of their own under the figures.
        actionsTop = figuresTop + kFiguresHeight + 8;
    }
    // Starts so far left that the delete button ends exactly at the content's right edge.
    x = content.right() + 1 - actionsWidth;
    if (withSwitch) {
        // Taller than the buttons by 4 px above and below, to hold the caption at its top and the
        // switch at its bottom.
        g.allowBilling = QRect(x, actionsTop - 4, kSwitchGroupWidth, kButtonHeight + 8);
        g.toggle = QRect(g.allowBilling.center().x() - 12, g.allowBilling.bottom() - 13, 24, 13);
        x = g.allowBilling.right() + 1 + kButtonGap;
    }
    if (withHistory) {
        g.history = QRect(x, actionsTop, buttonWidth(kHistory), kButtonHeight);
        x = g.history.right() + 1 + kButtonGap;
    }
    g.edit = QRect(x, actionsTop, buttonWidth(kEdit), kButtonHeight);
    g.remove = QRect(g.edit.right() + 1 + kButtonGap, actionsTop, buttonWidth(kDelete), kButtonHeight);
    return g;
}

// The size depends on the width alone, not on the medicine, as the view's uniform item sizes
// require. The view must have set the row width beforehand.
QSize MedicineCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {m_rowWidth, rowHeight(m_rowWidth)};
}

void MedicineCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.row() >= m_model->medicineCount())
        return;
    const int row = index.row();
    const bool current = (option.state & QStyle::State_HasFocus) != 0;
    const bool selected = m_model->isSelected(row);
    const double amount = m_model->selectionAmount(row);
    // The amount differs from its end value just while the card is being animated. Such frames
    // bypass the stored pictures, which would otherwise fill up with states shown once.
    if (amount != (selected ? 1.0 : 0.0)) {
        // Turning: painted afresh on each frame.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        paintCard(p, option.rect, m_model->medicine(row), selected, amount, current);
        p->restore();
        return;
    }
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Lists everything a finished picture depends on. Whatever else paintCard comes to read must
    // be added here, unless a new showing() already covers it, or stale cards will appear.
    const auto same = [&](const PaintedCard& c) {
        return c.showing == m_model->showing() && c.row == row && c.size == option.rect.size() && c.ratio == ratio
               && c.selected == selected && c.current == current && c.selectionMode == m_model->selectionMode()
               && c.withHistory == m_withHistory;
    };
    auto found = std::find_if(m_painted.begin(), m_painted.end(), same);
    if (found == m_painted.end()) {
        // Room for the cards a viewport shows and a few more; the longest unused goes first, and its
        // pixels are painted over rather than freed and taken anew.
        const int shown = option.widget ? option.widget->height() / std::max(1, option.rect.height()) : 6;
        // A viewport 900 high with rows of 150 shows 6 cards and gets room for 9; the lower limit
        // is 4.
        const size_t room = size_t(std::max(4, shown + 3));
        QPixmap pixmap;
        // A loop, because the room can shrink by several cards at once, for instance after the
        // window got smaller. The pixmap of the last card removed is the one reused.
        while (m_painted.size() >= room) {
            const auto oldest = std::min_element(m_painted.begin(), m_painted.end(),
                                                 [](const PaintedCard& a, const PaintedCard& b) { return a.used < b.used; });
            pixmap = std::move(oldest->pixmap);
            m_painted.erase(oldest);
        }
        // A reused pixmap must match in pixels and in ratio; after a resize or a move to another
        // screen a new one is made.
        if (pixmap.size() != option.rect.size() * ratio || pixmap.devicePixelRatio() != ratio) {
            pixmap = QPixmap(option.rect.size() * ratio);
            pixmap.setDevicePixelRatio(ratio);
        }
        // Clears the old card out of a reused pixmap; its pixels would show through around the
        // rounded corners.
        pixmap.fill(Qt::transparent);
        QPainter card(&pixmap);
        card.setRenderHint(QPainter::Antialiasing);
        paintCard(&card, QRect(QPoint(0, 0), option.rect.size()), m_model->medicine(row), selected, amount, current);
        card.end();
        m_painted.push_back(PaintedCard{m_model->showing(), row, option.rect.size(), ratio, selected, current,
                                        m_model->selectionMode(), m_withHistory, std::move(pixmap), 0});
        // Looked up again, since push_back may have moved the elements.
        found = m_painted.end() - 1;
    }
    // A running count serves as the time of last use, by which the removal above finds the oldest
    // card.
    found->used = ++m_paints;
    p->drawPixmap(option.rect.topLeft(), found->pixmap);
}

// Paints a whole card at `item`, which lies at the origin for a stored picture and at the row's
// place during an animation. Positions must therefore come from the geometry, not from the
// viewport.
void MedicineCardDelegate::paintCard(QPainter* p, const QRect& item, const MedicineListItemDto& m, bool selected,
                                     double selectedAmount, bool current) const
{
    const MedicineCardGeometry g = geometry(item, m_model->selectionMode(), m_withHistory, offersAllowBilling(m));
    // The frame between unselected and selected: border colour and width, and the tint, `selectedAmount` of the way.
    const double f = std::clamp(selectedAmount, 0.0, 1.0);
    // The current card starts from the colour it would fade to, so on selection its border just
    // grows from 1 to 2 px; other cards change colour as well.
    const QColor from = current ? AppColors::primary : AppColors::border;
    const QColor border = QColor::fromRgbF(float(from.redF() + (kTeal.redF() - from.redF()) * f),
                                           float(from.greenF() + (kTeal.greenF() - from.greenF()) * f),
                                           float(from.blueF() + (kTeal.blueF() - from.blueF()) * f));
    const QRectF frame = QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5);
    p->setPen(QPen(border, 1.0 + f));
    p->setBrush(AppColors::white);
    p->drawRoundedRect(frame, 12, 12);
    if (f > 0) {
        QColor tint = kTeal;
        // The tint over the white card reaches 5 % opacity when fully selected.
        tint.setAlphaF(float(0.05 * f));
        p->setBrush(tint);
        p->drawRoundedRect(frame, 12, 12);
    }

    if (!g.checkbox.isEmpty()) {
        // The checkbox follows `selected` at once; the fade applies to the frame and tint.
        p->setPen(QPen(selected ? kTeal : AppColors::hint, 1.5));
        p->setBrush(selected ? kTeal : AppColors::white);
        p->drawRoundedRect(g.checkbox, 4, 4);
        if (selected) {
            p->setPen(QPen(AppColors::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF o = g.checkbox.topLeft();
            p->drawPolyline(QPolygonF{o + QPointF(5, 10.5), o + QPointF(8.5, 14), o + QPointF(15, 6.5)});
        }
    }

    p->drawPixmap(g.tile.topLeft(), stamp(QStringLiteral("tile"), g.tile.size(), ratioOf(p), [](QPainter* s, const QRect& tile) {
        s->setPen(Qt::NoPen);
        s->setBrush(AppColors::primaryTint);
        s->drawRoundedRect(tile, 10, 10);
        s->drawPixmap(tile.center() - QPoint(10, 10), shellIconPixmap(QStringLiteral("medication"), kTeal, 20));
    }));

    // The badge.
    int titleRight = g.title.right();
    if (const std::optional<MedicineBadge> badge = medicineBadge(m)) {
        const int w = QFontMetrics(m_fonts.badge).horizontalAdvance(badge->text) + 16;
        // The pill is as wide as its text plus 16 and aligned to the right of its 90 px slot: a
        // text of 44 px makes a pill of 60 that starts 30 px in.
        const QRect pill(g.badge.right() + 1 - w, g.badge.top(), w, g.badge.height());
        p->drawPixmap(pill.topLeft(), stamp(QStringLiteral("badge/") + badge->text, pill.size(), ratioOf(p),
                                            [&](QPainter* s, const QRect& area) {
                                                s->setPen(Qt::NoPen);
                                                s->setBrush(badge->background);
                                                s->drawRoundedRect(area, 11, 11);
                                                s->setFont(m_fonts.badge);
                                                s->setPen(badge->foreground);
                                                s->drawText(area, Qt::AlignCenter, badge->text);
                                            }));
    } else {
        // Without a badge the name and the lines under it run on to the right edge.
        titleRight = g.badge.right();
    }

    // Who the medicine is.
    const int titleWidth = titleRight - g.title.left();
    p->setFont(m_fonts.name);
    p->setPen(AppColors::text);
    p->drawText(QRect(g.title.left(), g.title.top(), titleWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(m_fonts.name).elidedText(m.name, Qt::ElideRight, titleWidth));
    // The running top of the next line. With a generic name the last line starts at 39 and ends at
    // 55, inside the title's 56 px; without one it moves up to 22.
    int y = g.title.top() + 22;
    p->setFont(m_fonts.small);
    const QFontMetrics small(m_fonts.small);
    if (!text(m.genericName).isEmpty()) {
        p->setPen(AppColors::textGrey);
        p->drawText(QRect(g.title.left(), y, titleWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    small.elidedText(*m.genericName, Qt::ElideRight, titleWidth));
        y += 17;
    }
    const QString category = text(m.categoryName);
    const QString maker = text(m.manufacturerName);
    const QString supplier = text(m.supplierName);
    if (m.categoryName || m.manufacturerName || m.supplierName) {
        int x = g.title.left();
        const int right = g.title.left() + titleWidth;
        // A part that fits is measured once and drawn as it is; one that does not is shortened.
        const auto part = [&](const QString& s, const QColor& colour) {
            if (x >= right)
                return;
            p->setPen(colour);
            const int width = small.horizontalAdvance(s);
            const QString shown = width <= right - x ? s : small.elidedText(s, Qt::ElideRight, right - x);
            p->drawText(QRect(x, y, right - x, 16), Qt::AlignLeft | Qt::AlignVCenter, shown);
            // An unchanged length means that nothing was cut, so the width measured above still
            // holds; a shortened text is measured again.
            x += shown.size() == s.size() ? width : small.horizontalAdvance(shown);
        };
        const QString dot = QStringLiteral(" \u2022 ");
        const auto separator = [&] {
            if (x >= right)
                return;
            const int width = small.horizontalAdvance(dot);
            if (width > right - x) {
                // A dot that does not fit ends the line, which keeps the next part from being
                // squeezed in without one.
                x = right;
                return;
            }
            paintStampedText(p, QRect(x, y, width, 16), dot, m_fonts.small, AppColors::hint, Qt::AlignLeft);
            x += width;
        };
        if (!category.isEmpty())
            part(category, kTeal);
        // Dots stand between two parts that are there: maker and supplier without a category get
        // one dot, and a supplier alone gets none.
        if (!category.isEmpty() && !maker.isEmpty())
            separator();
        if (!maker.isEmpty())
            part(maker, AppColors::textGrey);
        if (!supplier.isEmpty() && (!category.isEmpty() || !maker.isEmpty()))
            separator();
        if (!supplier.isEmpty())
            part(QStringLiteral("Sup: ") + supplier, AppColors::textGrey);
    }

    p->setPen(QPen(AppColors::border, 1));
    p->drawLine(g.card.left() + padding, g.dividerY, g.card.right() - padding, g.dividerY);

    if (m.hasRackInfo()) {
        p->drawPixmap(g.rack.left(), g.rack.top() + 2, shellIconPixmap(QStringLiteral("shelf"), AppColors::textGrey, 14));
        p->setFont(m_fonts.rack);
        p->setPen(AppColors::textSecondary);
        p->drawText(g.rack.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m.rackDisplay());
    }

    paintFigure(p, g.price, QStringLiteral("Selling Price"), m.priceDisplay(), kTeal, Qt::AlignLeft, m_fonts.caption,
                m_fonts.valueBold);
    paintFigure(p, g.expiry, QString(), m.expiryDisplay(), AppColors::textSecondary, Qt::AlignHCenter, m_fonts.caption,
                m_fonts.value);
    paintFigure(p, g.stock, QStringLiteral("Stock"), m.stockDisplay(), AppColors::text, Qt::AlignRight, m_fonts.caption,
                m_fonts.valueBold);

    // The rectangle is empty when the switch was not offered, as is the history one below.
    if (!g.allowBilling.isEmpty()) {
        paintStampedText(p, QRect(g.allowBilling.left(), g.allowBilling.top(), g.allowBilling.width(), 14),
                         QStringLiteral("Allow Billing"), m_fonts.switchCaption, AppColors::textGrey, Qt::AlignHCenter);
        paintSwitch(p, g.toggle, m.allowBilling);
    }
    if (!g.history.isEmpty())
        paintChipButton(p, g.history, kHistory);
    paintChipButton(p, g.edit, kEdit);
    paintChipButton(p, g.remove, kDelete);
}

// --- view

MedicineListView::MedicineListView(MedicineListModel* model, QWidget* parent)
    : CardListView(parent), m_model(model), m_delegate(new MedicineCardDelegate(model, this))
{
    setObjectName(QStringLiteral("medicineList"));
    setModel(model);
    setItemDelegate(m_delegate);
    // Every card of a width has one height: the list lays out 20,000 cards without asking each.
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &CardListView::cardClicked, this,
            [this](int row, int part) { Q_EMIT partClicked(row, MedicineCardPart(part)); });
    // The animation changes no model data, so the viewport must be told to repaint on each step.
    // The overload without arguments has to be picked explicitly.
    connect(model->selectionTransitions(), &ClockTransitions::stepped, viewport(), qOverload<>(&QWidget::update));
}

// Repeats the layout that painting uses, with the same flags, for a row on screen. A row out of
// range gives an empty geometry, on which no part can be hit.
MedicineCardGeometry MedicineListView::cardGeometry(int row) const
{
    if (row < 0 || row >= m_model->medicineCount())
        return {};
    QRect item = visualRect(m_model->index(row));
    item.setLeft(0);
    // QRect::right() is inclusive: a viewport 800 wide spans 0 to 799.
    item.setRight(viewport()->width() - 1);
    return MedicineCardDelegate::geometry(item, m_model->selectionMode(), m_delegate->withHistory(),
                                          offersAllowBilling(m_model->medicine(row)));
}

int MedicineListView::partAt(int row, const QPoint& pos) const
{
    return int(cardGeometry(row).partAt(pos));
}

void MedicineListView::resizeEvent(QResizeEvent* event)
{
    // Taken before the delegate learns the new width, for the comparison below. The new width is
    // read after the base class has handled the resize.
    const int before = MedicineCardDelegate::rowHeight(m_delegate->rowWidth());
    CardListView::resizeEvent(event);
    m_delegate->setRowWidth(viewport()->width());
    // The common height of the cards changes with the arrangement: lay them out again.
    if (MedicineCardDelegate::rowHeight(viewport()->width()) != before) {
        // reset() clears the current card, so its index is saved and set again. The index stays
        // valid because the view is reset, not the model. Resizes that keep the card height skip
        // all this.
        const QModelIndex current = currentIndex();
        reset();
        if (current.isValid())
            setCurrentIndex(current);
    }
}

void MedicineListView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool onCard = row >= 0 && row < m_model->medicineCount();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter stands for the edit button and Space for the checkbox, the latter also while no
        // checkbox is shown. Both keys end here even without a current card, so the base class
        // does not act on them.
        if (onCard)
            Q_EMIT partClicked(row, MedicineCardPart::Edit);
        return;
    case Qt::Key_Space:
        if (onCard)
            Q_EMIT partClicked(row, MedicineCardPart::Checkbox);
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        // With no current card the first arrow key, up or down, goes to the first one; after that
        // the base class moves on from there.
        if (!onCard && m_model->medicineCount() > 0) {
            setCurrentIndex(m_model->index(0));
            return;
        }
        break;
    default:
        break;
    }
    CardListView::keyPressEvent(event);
}

} // namespace kelvora
