/*
 * Shows hospital beds as cards in a wrapping list, optionally grouped under ward headers, and
 * reports which action the user picked for which bed. BedMapModel flattens a BedMapView into
 * header and bed rows, BedCardDelegate paints them and turns clicks into actions, and BedCardView
 * sets the widths and adds the keyboard. Painting and clicking share bedActions and buttonRects,
 * which keeps the drawn buttons and the clickable areas the same. The model holds just a pointer
 * to the map view plus ward and bed positions, so that view must outlive the rows, and a rebuilt
 * one has to be given to show again.
 */
#include "features/hms/widgets/bed_cards.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/card_painting.h"
#include "widgets/icons/shell_icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelvora::hms {

namespace {

QColor tinted(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

QFont sized(const QFont& base, int pixels, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Measures with the font already set on the painter, so the caller must set the font first or the
// text is cut at the wrong place.
void drawElided(QPainter* p, const QRect& r, int flags, const QString& text)
{
    p->drawText(r, flags, p->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}

// A rounded pill with a dot and the text, its right edge at `right`; returns its left edge.
int drawPill(QPainter* p, int right, int centreY, const QString& text, const QColor& colour, bool dot)
{
    const int textWidth = p->fontMetrics().horizontalAdvance(text);
    // The 18 is 9 pixels of padding on each side; the dot adds 12, made of its 6-pixel width and a
    // 6-pixel gap. A 50-pixel text with a dot gives an 80-pixel pill, so with its right edge at
    // 200 it starts at 120.
    const int width = textWidth + (dot ? 30 : 18);
    const QRect pill(right - width, centreY - 11, width, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(tinted(colour, 0.14));
    p->drawRoundedRect(pill, 11, 11);
    int x = pill.left() + 9;
    if (dot) {
        p->setBrush(colour);
        p->drawEllipse(QPoint(x + 3, centreY), 3, 3);
        x += 12;
    }
    p->setPen(colour);
    p->drawText(QRect(x, pill.top(), textWidth + 2, pill.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pill.left();
}

} // namespace

// The order counts: buttons are drawn left to right in it, and the Enter key takes the first
// entry. The list must never be empty, because keyPressEvent calls front() on it without a check.
std::vector<BedAction> bedActions(BedState state)
{
    switch (state) {
    case BedState::Occupied: return {BedAction::Transfer, BedAction::Discharge};
    case BedState::Cleaning: return {BedAction::MarkReady};
    case BedState::Available:
    case BedState::Other: break;
    }
    return {BedAction::Admit};
}

QString bedActionText(BedAction action)
{
    switch (action) {
    case BedAction::Admit: return QStringLiteral("Admit Patient");
    case BedAction::Transfer: return QStringLiteral("Transfer");
    case BedAction::Discharge: return QStringLiteral("Discharge");
    case BedAction::MarkReady: return QStringLiteral("Mark as Ready");
    }
    return {};
}

// --- model ---

void BedMapModel::show(const BedMapView* view, bool grouped)
{
    // The whole change sits between the reset calls, so attached views drop their old indexes and
    // never read rows that are half rebuilt. A null view simply leaves the list empty.
    beginResetModel();
    m_view = view;
    m_grouped = grouped;
    m_items.clear();
    if (view) {
        if (grouped) {
            // Room for one header per ward plus the beds: 3 wards with 10 beds in total need 13
            // rows.
            m_items.reserve(view->groups().size() + view->flat().size());
            for (const WardGroup& g : view->groups()) {
                m_items.push_back({true, g.ward, {}});
                // Each number is a bed's position within its ward, so it means something only
                // together with g.ward.
                for (int b : g.beds)
                    m_items.push_back({false, g.ward, {g.ward, b}});
            }
        } else {
            m_items.reserve(view->flat().size());
            for (BedRef ref : view->flat())
                m_items.push_back({false, ref.ward, ref});
        }
    }
    endResetModel();
}

// The list is flat, so a valid parent has no children.
int BedMapModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

Qt::ItemFlags BedMapModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers cannot be selected, but they stay enabled and can still be reached by cursor
    // movement, which is why BedCardView::moveCursor steps over them.
    return item(index.row()).header ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant BedMapModel::data(const QModelIndex& index, int role) const
{
    if (!m_view || !index.isValid() || index.row() >= rowCount())
        return {};
    const Item& it = item(index.row());
    if (role == HeaderRole)
        return it.header;
    if (role == BedRole && !it.header)
        return QVariant::fromValue(QPoint(it.bed.ward, it.bed.bed));
    // The delegate paints cards without asking for this text; it serves other readers of the
    // model, such as screen readers. A bed reads like "Bed 12, Occupied, ICU", followed by the
    // patient's name when there is one.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const WardDto& ward = m_view->ward(it.ward);
        if (it.header)
            return ward.name + QStringLiteral(", ") + ward.type.toUpper();
        const BedDto& bed = m_view->bed(it.bed);
        QStringList parts{QStringLiteral("Bed ") + bed.bedNumber, bed.status, ward.name};
        if (bed.patientName)
            parts << *bed.patientName;
        return parts.join(QStringLiteral(", "));
    }
    return {};
}

int BedMapModel::rowOf(const QString& bedId) const
{
    if (!m_view)
        return -1;
    // Headers are tested first because their bed reference is only a placeholder and must not be
    // looked up. The result is a row of the current list and goes stale at the next show.
    for (int row = 0; row < int(m_items.size()); ++row)
        if (!m_items[size_t(row)].header && m_view->bed(m_items[size_t(row)].bed).id == bedId)
            return row;
    return -1;
}

// --- delegate ---

BedCardDelegate::BedCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void BedCardDelegate::setWidths(int header, int cell)
{
    // The lower bound of 1 matters while the view is still tiny or not laid out, when the computed
    // widths can be zero or negative.
    m_header = std::max(header, 1);
    m_cell = std::clamp(cell, 1, maxCellWidth);
}

QSize BedCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const BedMapModel*>(index.model());
    if (!model)
        return {};
    // A header is given the full row width, so the wrapping layout puts it on a line of its own
    // and its beds start below it. Grouped cards have a fixed width, while ungrouped ones use the
    // width that BedCardView::updateWidths computed to fill the row.
    if (model->item(index.row()).header)
        return {m_header, headerHeight};
    return {model->grouped() ? cardWidth : m_cell, cardHeight};
}

// Used for both painting and hit testing, so a change here moves the picture and the click area
// together. For a 300-pixel card with two buttons, each is (300 - 28 - 10) / 2 = 131 pixels wide.
// The max keeps a count of zero from dividing by zero; the result is then an empty list.
std::vector<QRect> BedCardDelegate::buttonRects(const QRect& card, int count)
{
    std::vector<QRect> rects;
    const int margin = 14;
    const int spacing = 10;
    const int height = 34;
    const int width = (card.width() - 2 * margin - spacing * (count - 1)) / std::max(count, 1);
    for (int i = 0; i < count; ++i)
        rects.emplace_back(card.left() + margin + i * (width + spacing), card.bottom() - margin - height + 1, width, height);
    return rects;
}

void BedCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const BedMapModel*>(index.model());
    if (!model || !model->view())
        return;
    const BedMapModel::Item& it = model->item(index.row());
    // The base class's paint is not called, so no default text or selection background appears.
    // Saving and restoring keeps this item's pen, brush, font and render hint from leaking into
    // the next one.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (it.header)
        paintHeader(p, option.rect, model->view()->ward(it.ward));
    else
        paintCard(p, option, model->view()->bed(it.bed), model->view()->ward(it.ward), model->view()->state(it.bed));
    p->restore();
}

// The right side is laid out first, from the edge inwards: bar, bed counts, percentage. The ward
// name then gets whatever room is left, so a long name is shortened and the figures stay whole.
void BedCardDelegate::paintHeader(QPainter* p, const QRect& r, const WardDto& ward) const
{
    const QRect band = r.adjusted(0, 8, 0, -4);
    p->setPen(QPen(AppColors::border, 1));
    p->setBrush(AppColors::white);
    // The half-pixel inset puts the 1-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    p->drawRoundedRect(QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QColor typeColour = wardTypeColour(ward.type);
    p->setPen(Qt::NoPen);
    p->setBrush(typeColour);
    p->drawRoundedRect(QRect(band.left(), band.top(), 5, band.height()), 2, 2);

    const WardOccupancy o = wardOccupancy(ward);
    // Right: the bar, the counts and the percentage.
    const int barWidth = 120;
    const QRect bar(band.right() - 16 - barWidth, band.center().y() - 3, barWidth, 6);
    p->setBrush(AppColors::greyBar);
    p->drawRoundedRect(bar, 3, 3);
    p->setBrush(o.barColour());
    // The filled part is drawn over the grey track with the same corners; a fraction of 0.75 fills
    // 90 of the 120 pixels.
    p->drawRoundedRect(QRect(bar.left(), bar.top(), int(bar.width() * o.fraction()), bar.height()), 3, 3);
    p->setFont(sized(p->font(), 12));
    p->setPen(AppColors::textGrey);
    const QString beds = QStringLiteral("%1 / %2 beds").arg(o.occupied).arg(o.beds);
    const int bedsWidth = p->fontMetrics().horizontalAdvance(beds);
    p->drawText(QRect(bar.left() - 14 - bedsWidth, band.top(), bedsWidth, band.height()), Qt::AlignVCenter, beds);
    p->setFont(sized(p->font(), 13, true));
    p->setPen(o.textColour());
    const QString occupancy = QStringLiteral("Occupancy: ") + wholeOccupancyText(o.percent());
    const int occWidth = p->fontMetrics().horizontalAdvance(occupancy);
    // The 28 is two gaps of 14, one between the bar and the counts and one between the counts and
    // the percentage.
    const int occLeft = bar.left() - 28 - bedsWidth - occWidth;
    p->drawText(QRect(occLeft, band.top(), occWidth, band.height()), Qt::AlignVCenter, occupancy);

    // Left: the name and its type.
    p->setFont(sized(p->font(), 16, true));
    p->setPen(AppColors::text);
    const int nameLeft = band.left() + 20;
    const QString type = ward.type.toUpper();
    const QFont pillFont = sized(p->font(), 11, true);
    // Measured with its own metrics because the painter still carries the larger name font at this
    // point, and the name's room depends on the badge's width.
    const int pillWidth = QFontMetrics(pillFont).horizontalAdvance(type) + 18;
    // With the percentage starting at 600, a 60-pixel badge and the name at 20, the name may take
    // 600 - 24 - 60 - 20 = 496 pixels. In a narrow view the floor of 40 keeps this from falling to
    // zero or below.
    const int nameRoom = std::max(occLeft - 24 - pillWidth - nameLeft, 40);
    const QString name = p->fontMetrics().elidedText(ward.name, Qt::ElideRight, nameRoom);
    const int nameWidth = p->fontMetrics().horizontalAdvance(name);
    p->drawText(QRect(nameLeft, band.top(), nameWidth + 2, band.height()), Qt::AlignVCenter, name);
    p->setFont(pillFont);
    paintCardBadge(p, nameLeft + nameWidth + 12, QRect(nameLeft, band.top(), 1, band.height()), type, typeColour);
}

// Paints from back to front: white shape, tinted band, texts, buttons and finally the border. The
// text positions are fixed offsets from the card's top, while the buttons are measured from its
// bottom, so the card height must leave room for both.
void BedCardDelegate::paintCard(QPainter* p, const QStyleOptionViewItem& option, const BedDto& bed, const WardDto& ward,
                                BedState state) const
{
    const QRect r = option.rect;
    const QColor colour = bedStateColour(state);
    const bool current = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
    const QRectF frame = QRectF(r).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(frame, 12, 12);
    p->fillPath(shape, AppColors::white);

    // Header band tinted with the status colour.
    const int bandHeight = 46;
    // The band is a plain rectangle, so it is clipped to the rounded shape to keep its corners
    // inside the card. The inner save and restore lifts the clip again; otherwise it would also
    // trim the border drawn at the end.
    p->save();
    p->setClipPath(shape);
    p->fillRect(QRect(r.left(), r.top(), r.width(), bandHeight), tinted(colour, 0.08));
    p->restore();
    const QPixmap icon = shellIconPixmap(QStringLiteral("bed"), colour, 20);
    p->drawPixmap(r.left() + 14, r.top() + (bandHeight - 20) / 2, icon);
    p->setFont(sized(option.font, 11, true));
    // The pill comes before the bed number because its left edge decides how much room the number
    // has.
    const int pillLeft = drawPill(p, r.right() - 12, r.top() + bandHeight / 2, bed.status.toUpper(), colour, true);
    p->setFont(sized(option.font, 16, true));
    p->setPen(AppColors::text);
    // The 42 is the 14-pixel margin, the 20-pixel icon and a gap of 8.
    drawElided(p, QRect(r.left() + 42, r.top(), pillLeft - 8 - (r.left() + 42), bandHeight), Qt::AlignVCenter, bed.bedNumber);

    // Ward and rent.
    int y = r.top() + bandHeight + 10;
    p->setFont(sized(option.font, 12, true));
    p->setPen(AppColors::textSecondary);
    const QString rent = formatRupeesWhole(bed.dailyRent) + QStringLiteral(" / day");
    const int rentWidth = p->fontMetrics().horizontalAdvance(rent);
    p->drawText(QRect(r.right() - 14 - rentWidth, y, rentWidth + 1, 20), Qt::AlignVCenter | Qt::AlignRight, rent);
    p->setFont(sized(option.font, 12));
    p->setPen(AppColors::textGrey);
    // The rent is shown whole and the ward name gives way. The 42 here is both 14-pixel margins
    // plus a 14-pixel gap before the rent: a 280-pixel card with an 80-pixel rent leaves 158 for
    // the name.
    drawElided(p, QRect(r.left() + 14, y, r.width() - 42 - rentWidth, 20), Qt::AlignVCenter, ward.name);

    // What the status says.
    y += 28;
    const QRect line(r.left() + 14, y, r.width() - 28, 20);
    if (state == BedState::Occupied) {
        p->setFont(sized(option.font, 15, true));
        p->setPen(AppColors::text);
        drawElided(p, line, Qt::AlignVCenter, bed.patientName ? *bed.patientName : QStringLiteral("Inpatient Admitted"));
        p->setFont(sized(option.font, 12));
        p->setPen(AppColors::textGrey);
        // A running position, so the admission date moves up into the doctor's place when no
        // doctor is given.
        int next = y + 22;
        if (bed.doctorName && !bed.doctorName->isEmpty()) {
            drawElided(p, QRect(line.left(), next, line.width(), 18), Qt::AlignVCenter, doctorTitle(*bed.doctorName));
            next += 18;
        }
        if (bed.admittedDate)
            drawElided(p, QRect(line.left(), next, line.width(), 18), Qt::AlignVCenter,
                       QStringLiteral("Admitted: ") + admissionDay(*bed.admittedDate));
    } else if (state == BedState::Cleaning) {
        p->setFont(sized(option.font, 15, true));
        p->setPen(colour);
        drawElided(p, line, Qt::AlignVCenter, QStringLiteral("Sanitizing Bed"));
        p->setFont(sized(option.font, 12));
        p->setPen(AppColors::textGrey);
        drawElided(p, QRect(line.left(), y + 22, line.width(), 18), Qt::AlignVCenter, QStringLiteral("Turnaround in progress"));
    } else {
        p->setFont(sized(option.font, 15, true));
        p->setPen(state == BedState::Available ? colour : AppColors::textSecondary);
        drawElided(p, line, Qt::AlignVCenter, QStringLiteral("Ready for Admission"));
    }

    // The buttons.
    const std::vector<BedAction> actions = bedActions(state);
    const std::vector<QRect> rects = buttonRects(r, int(actions.size()));
    // Busy is held per bed, so all the buttons of the card turn grey together; editorEvent and
    // keyPressEvent make the same check before they report an action.
    const bool busy = isBusy(bed.id);
    p->setFont(sized(option.font, 13, true));
    for (size_t i = 0; i < actions.size(); ++i) {
        const BedAction a = actions[i];
        // Transfer is the one outlined button, white with coloured text; the others are filled
        // with their tone and carry white text.
        const bool filled = a != BedAction::Transfer;
        const QColor tone = a == BedAction::Discharge ? bedStateColour(BedState::Occupied)
                            : a == BedAction::MarkReady ? bedStateColour(BedState::Cleaning)
                            : a == BedAction::Admit    ? AppColors::primary
                                                       : AppColors::textSecondary;
        const QColor fill = busy ? AppColors::greyBar : filled ? tone : AppColors::white;
        p->setPen(filled && !busy ? Qt::NoPen : QPen(AppColors::border, 1));
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p->setPen(busy ? AppColors::hint : filled ? AppColors::white : tone);
        p->drawText(rects[i], Qt::AlignCenter, busy && a == BedAction::MarkReady ? QStringLiteral("Updating...") : bedActionText(a));
    }

    // The border: the status's, or the keyboard's.
    QPen pen(AppColors::border, 1);
    if (state == BedState::Occupied)
        pen = QPen(tinted(colour, 0.35), 1.5);
    else if (state == BedState::Cleaning)
        pen = QPen(tinted(colour, 0.40), 1.5);
    if (current && (option.state & QStyle::State_HasFocus))
        pen = QPen(AppColors::primary, 2.5);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(shape);
}

// The buttons are only painted, not real widgets, so a click is matched here against the
// rectangles that paint used. Events other than a button release go to the base class.
bool BedCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* bedModel = qobject_cast<const BedMapModel*>(model);
    if (!bedModel || !bedModel->view() || bedModel->item(index.row()).header)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const BedRef ref = bedModel->item(index.row()).bed;
    const std::vector<BedAction> actions = bedActions(bedModel->view()->state(ref));
    const std::vector<QRect> rects = buttonRects(option.rect, int(actions.size()));
    for (size_t i = 0; i < actions.size(); ++i)
        if (rects[i].contains(mouse->position().toPoint())) {
            if (!isBusy(bedModel->view()->bed(ref).id))
                Q_EMIT actionChosen(index, actions[i]);
            return true;
        }
    return false;
}

// --- view ---

BedCardView::BedCardView(QWidget* parent)
    : QListView(parent), m_model(new BedMapModel(this)), m_delegate(new BedCardDelegate(this))
{
    setObjectName(QStringLiteral("bedCards"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    setSpacing(BedCardDelegate::gap / 2);
    // Headers and cards differ in size, so the view must ask for each row's size and not reuse the
    // first one.
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; } QListView::item { background: transparent; border: none; }"));
    connect(m_delegate, &BedCardDelegate::actionChosen, this, &BedCardView::choose);
    // Gives the delegate usable widths before the first resize event arrives.
    updateWidths();
}

// Meant for changes the view cannot notice by itself, such as another grouping mode or a bed
// turning busy. The widths must be set before the layout runs, because the layout reads them
// through sizeHint.
void BedCardView::refresh()
{
    updateWidths();
    doItemsLayout();
    viewport()->update();
}

void BedCardView::updateWidths()
{
    const int room = viewport()->width() - BedCardDelegate::gap - 2;
    const int stride = BedCardDelegate::maxCellWidth + BedCardDelegate::gap;
    // Rounds up to the fewest columns whose cells stay within maxCellWidth. With a maximum of 400
    // and a gap of 16, a room of 1000 gives (1000 + 16 + 415) / 416 = 3 columns of (1000 - 32) / 3
    // = 322 pixels; two columns would need 492 each. The added gap makes up for the last column
    // having none after it.
    const int columns = std::max(1, (room + BedCardDelegate::gap + stride - 1) / stride);
    const int cell = (room - BedCardDelegate::gap * (columns - 1)) / columns;
    m_delegate->setWidths(room, cell);
}

void BedCardView::resizeEvent(QResizeEvent* event)
{
    // The new widths go in before the base class handles the resize, so a layout it triggers
    // already uses them. The extra layout request is needed because the size hints themselves
    // depend on the viewport's width.
    updateWidths();
    QListView::resizeEvent(event);
    scheduleDelayedItemsLayout();
}

// Translates the delegate's row index into a bed reference, so listeners get the same signal from
// the mouse as from the keyboard and need not know about rows.
void BedCardView::choose(const QModelIndex& index, BedAction action)
{
    if (!index.isValid())
        return;
    const BedMapModel::Item& it = m_model->item(index.row());
    if (!it.header)
        Q_EMIT actionChosen(it.bed, action);
}

QModelIndex BedCardView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QListView::moveCursor(action, modifiers);
    if (!next.isValid() || !m_model->item(next.row()).header)
        return next;
    // A header is stepped over, in the direction of the move.
    const bool back = action == MoveUp || action == MoveLeft || action == MovePrevious || action == MovePageUp
                      || action == MoveHome;
    int row = next.row() + (back ? -1 : 1);
    // Home lands on the first row, which is a header when grouped, and nothing lies before it; so
    // this one backward move steps forward, from row 0 to row 1.
    if (action == MoveHome)
        row = next.row() + 1;
    // Moving up from the first card reaches header row 0 and then row -1, so the cursor stays
    // where it was.
    if (row < 0 || row >= m_model->rowCount())
        return currentIndex();
    return m_model->index(row);
}

void BedCardView::keyPressEvent(QKeyEvent* event)
{
    // Enter runs the bed's first action: Transfer for an occupied bed, Mark as Ready for one being
    // cleaned, Admit otherwise. On a busy bed the key is still consumed but nothing is sent. On a
    // header, or with no current row, it goes to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex index = currentIndex();
        if (index.isValid() && !m_model->item(index.row()).header) {
            const BedRef ref = m_model->item(index.row()).bed;
            if (!m_delegate->isBusy(m_model->view()->bed(ref).id))
                Q_EMIT actionChosen(ref, bedActions(m_model->view()->state(ref)).front());
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

} // namespace kelvora::hms
