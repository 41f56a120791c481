#include "features/inventory/widgets/medicine_cards.h"

#include "core/clock_transitions.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kelvora {

namespace {

const QColor kTeal(0x0D, 0x94, 0x88);
const QColor kRed(0xDC, 0x26, 0x26);
const QColor kBlueGrey(0x60, 0x7D, 0x8B);
const QColor kDarkRed(0x99, 0x1B, 0x1B);
const QColor kLightRed(0xFE, 0xE2, 0xE2);
const QColor kDarkAmber(0x92, 0x40, 0x0E);
const QColor kLightAmber(0xFE, 0xF3, 0xC7);

struct ActionButton {
    const char* icon;
    const char* label;
    QColor colour;
};
const ActionButton kHistory{"history", "History", kBlueGrey};
const ActionButton kEdit{"edit", "Edit", kTeal};
const ActionButton kDelete{"delete", "Delete", kRed};

QFont buttonFont() { return interFont(12, QFont::Bold); }

int buttonWidth(const ActionButton& b)
{
    return QFontMetrics(buttonFont()).horizontalAdvance(QString::fromLatin1(b.label)) + 14 + 6 + 20;
}

constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 6;
constexpr int kSwitchGroupWidth = 78;
constexpr int kFiguresHeight = 38;

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

void paintChipButton(QPainter* p, const QRect& r, const ActionButton& b)
{
    QColor fill = b.colour;
    fill.setAlpha(18);
    p->setPen(QPen(b.colour, 1));
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p->drawPixmap(r.left() + 10, r.center().y() - 7, shellIconPixmap(QString::fromLatin1(b.icon), b.colour, 14));
    p->setFont(buttonFont());
    p->setPen(b.colour);
    p->drawText(r.adjusted(30, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(b.label));
}

// A switch drawn at 60 % of its usual 40 x 22.
void paintSwitch(QPainter* p, const QRect& r, bool on)
{
    p->setPen(Qt::NoPen);
    p->setBrush(on ? kTeal : AppColors::hint);
    p->drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
    const qreal d = r.height() - 4;
    const qreal x = on ? r.right() - d - 1 : r.left() + 2;
    p->setBrush(AppColors::white);
    p->drawEllipse(QRectF(x, r.top() + 2, d, d));
}

// A caption above a value, aligned as `align`.
void paintFigure(QPainter* p, const QRect& r, const QString& caption, const QString& value, const QColor& valueColour,
                 Qt::Alignment align, bool bold)
{
    if (!caption.isEmpty()) {
        p->setFont(interFont(11, QFont::Normal));
        p->setPen(AppColors::textGrey);
        p->drawText(QRect(r.left(), r.top(), r.width(), 14), align | Qt::AlignVCenter, caption);
    }
    p->setFont(interFont(14, bold ? QFont::Bold : QFont::Medium));
    p->setPen(valueColour);
    const QFontMetrics fm(p->font());
    p->drawText(QRect(r.left(), r.top() + 16, r.width(), 20), align | Qt::AlignVCenter,
                fm.elidedText(value, Qt::ElideRight, r.width()));
}

} // namespace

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

bool offersAllowBilling(const MedicineListItemDto& m)
{
    return m.isExpired || m.stockQuantity <= 0;
}

MedicineCardPart MedicineCardGeometry::partAt(const QPoint& pos) const
{
    if (!card.contains(pos))
        return MedicineCardPart::None;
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
    for (const QString& id : selected)
        if (!m_selected.contains(id))
            m_turning->moveTo(id, true);
    for (const QString& id : std::as_const(m_selected))
        if (!selected.contains(id))
            m_turning->moveTo(id, false);
    beginResetModel();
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
    return row >= 0 && row < medicineCount() && m_selected.contains(medicine(row).id);
}

double MedicineListModel::selectionAmount(int row) const
{
    if (row < 0 || row >= medicineCount())
        return 0;
    const bool selected = isSelected(row);
    return m_turning->isMoving() ? m_turning->value(medicine(row).id, selected) : (selected ? 1.0 : 0.0);
}

// --- delegate

MedicineCardGeometry MedicineCardDelegate::geometry(const QRect& item, bool selectionMode, bool withHistory,
                                                    bool withSwitch)
{
    MedicineCardGeometry g;
    g.oneRow = contentWidth(item.width()) >= oneRowFrom;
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
    g.title = QRect(g.tile.right() + 12, content.top(), g.badge.left() - 8 - (g.tile.right() + 12), 56);
    g.dividerY = content.top() + 64;
    g.rack = QRect(content.left(), g.dividerY + 8, content.width(), 18);

    // The actions: the switch group (when offered), then the buttons, right-aligned.
    int actionsWidth = 0;
    if (withSwitch)
        actionsWidth += kSwitchGroupWidth + kButtonGap;
    if (withHistory)
        actionsWidth += buttonWidth(kHistory) + kButtonGap;
    actionsWidth += buttonWidth(kEdit) + kButtonGap + buttonWidth(kDelete);

    const int figuresTop = g.rack.bottom() + 8;
    int actionsTop = figuresTop + (kFiguresHeight - kButtonHeight) / 2;
    if (g.oneRow) {
        const int free = std::max(0, content.width() - actionsWidth - 12);
        const int share = free / 7;
        g.price = QRect(content.left(), figuresTop, 2 * share, kFiguresHeight);
        g.expiry = QRect(g.price.right() + 1, figuresTop, 3 * share, kFiguresHeight);
        g.stock = QRect(g.expiry.right() + 1, figuresTop, free - 5 * share, kFiguresHeight);
    } else {
        const int third = content.width() / 3;
        g.price = QRect(content.left(), figuresTop, third, kFiguresHeight);
        g.expiry = QRect(g.price.right() + 1, figuresTop, third, kFiguresHeight);
        g.stock = QRect(g.expiry.right() + 1, figuresTop, content.width() - 2 * third, kFiguresHeight);
        actionsTop = figuresTop + kFiguresHeight + 8;
    }
    x = content.right() + 1 - actionsWidth;
    if (withSwitch) {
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

QSize MedicineCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {m_rowWidth, rowHeight(m_rowWidth)};
}

void MedicineCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.row() >= m_model->medicineCount())
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool current = (option.state & QStyle::State_HasFocus) != 0;
    paintCard(p, option.rect, m_model->medicine(index.row()), m_model->isSelected(index.row()),
              m_model->selectionAmount(index.row()), current);
    p->restore();
}

void MedicineCardDelegate::paintCard(QPainter* p, const QRect& item, const MedicineListItemDto& m, bool selected,
                                     double selectedAmount, bool current) const
{
    const MedicineCardGeometry g = geometry(item, m_model->selectionMode(), m_withHistory, offersAllowBilling(m));
    // The frame between unselected and selected: border colour and width, and the tint, `selectedAmount` of the way.
    const double f = std::clamp(selectedAmount, 0.0, 1.0);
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
        tint.setAlphaF(float(0.05 * f));
        p->setBrush(tint);
        p->drawRoundedRect(frame, 12, 12);
    }

    if (!g.checkbox.isEmpty()) {
        p->setPen(QPen(selected ? kTeal : AppColors::hint, 1.5));
        p->setBrush(selected ? kTeal : AppColors::white);
        p->drawRoundedRect(g.checkbox, 4, 4);
        if (selected) {
            p->setPen(QPen(AppColors::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF o = g.checkbox.topLeft();
            p->drawPolyline(QPolygonF{o + QPointF(5, 10.5), o + QPointF(8.5, 14), o + QPointF(15, 6.5)});
        }
    }

    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::primaryTint);
    p->drawRoundedRect(g.tile, 10, 10);
    p->drawPixmap(g.tile.center() - QPoint(10, 10), shellIconPixmap(QStringLiteral("medication"), kTeal, 20));

    // The badge.
    int titleRight = g.title.right();
    if (const std::optional<MedicineBadge> badge = medicineBadge(m)) {
        p->setFont(interFont(11, QFont::DemiBold));
        const int w = QFontMetrics(p->font()).horizontalAdvance(badge->text) + 16;
        const QRect pill(g.badge.right() + 1 - w, g.badge.top(), w, g.badge.height());
        p->setPen(Qt::NoPen);
        p->setBrush(badge->background);
        p->drawRoundedRect(pill, 11, 11);
        p->setPen(badge->foreground);
        p->drawText(pill, Qt::AlignCenter, badge->text);
    } else {
        titleRight = g.badge.right();
    }

    // Who the medicine is.
    const int titleWidth = titleRight - g.title.left();
    p->setFont(interFont(16, QFont::DemiBold));
    p->setPen(AppColors::text);
    p->drawText(QRect(g.title.left(), g.title.top(), titleWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(m.name, Qt::ElideRight, titleWidth));
    int y = g.title.top() + 22;
    p->setFont(interFont(12, QFont::Normal));
    const QFontMetrics small(p->font());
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
        const QString dot = QStringLiteral(" \u2022 ");
        const auto part = [&](const QString& s, const QColor& colour) {
            if (x >= right)
                return;
            p->setPen(colour);
            const QString shown = small.elidedText(s, Qt::ElideRight, right - x);
            p->drawText(QRect(x, y, right - x, 16), Qt::AlignLeft | Qt::AlignVCenter, shown);
            x += small.horizontalAdvance(shown);
        };
        if (!category.isEmpty())
            part(category, kTeal);
        if (!category.isEmpty() && !maker.isEmpty())
            part(dot, AppColors::hint);
        if (!maker.isEmpty())
            part(maker, AppColors::textGrey);
        if (!supplier.isEmpty() && (!category.isEmpty() || !maker.isEmpty()))
            part(dot, AppColors::hint);
        if (!supplier.isEmpty())
            part(QStringLiteral("Sup: ") + supplier, AppColors::textGrey);
    }

    p->setPen(QPen(AppColors::border, 1));
    p->drawLine(g.card.left() + padding, g.dividerY, g.card.right() - padding, g.dividerY);

    if (m.hasRackInfo()) {
        p->drawPixmap(g.rack.left(), g.rack.top() + 2, shellIconPixmap(QStringLiteral("shelf"), AppColors::textGrey, 14));
        p->setFont(interFont(12, QFont::Medium));
        p->setPen(AppColors::textSecondary);
        p->drawText(g.rack.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m.rackDisplay());
    }

    paintFigure(p, g.price, QStringLiteral("Selling Price"), m.priceDisplay(), kTeal, Qt::AlignLeft, true);
    paintFigure(p, g.expiry, QString(), m.expiryDisplay(), AppColors::textSecondary, Qt::AlignHCenter, false);
    paintFigure(p, g.stock, QStringLiteral("Stock"), m.stockDisplay(), AppColors::text, Qt::AlignRight, true);

    if (!g.allowBilling.isEmpty()) {
        p->setFont(interFont(10, QFont::Medium));
        p->setPen(AppColors::textGrey);
        p->drawText(QRect(g.allowBilling.left(), g.allowBilling.top(), g.allowBilling.width(), 14), Qt::AlignCenter,
                    QStringLiteral("Allow Billing"));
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
    connect(model->selectionTransitions(), &ClockTransitions::stepped, viewport(), qOverload<>(&QWidget::update));
}

MedicineCardGeometry MedicineListView::cardGeometry(int row) const
{
    if (row < 0 || row >= m_model->medicineCount())
        return {};
    QRect item = visualRect(m_model->index(row));
    item.setLeft(0);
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
    const int before = MedicineCardDelegate::rowHeight(m_delegate->rowWidth());
    CardListView::resizeEvent(event);
    m_delegate->setRowWidth(viewport()->width());
    // The common height of the cards changes with the arrangement: lay them out again.
    if (MedicineCardDelegate::rowHeight(viewport()->width()) != before) {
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
        if (onCard)
            Q_EMIT partClicked(row, MedicineCardPart::Edit);
        return;
    case Qt::Key_Space:
        if (onCard)
            Q_EMIT partClicked(row, MedicineCardPart::Checkbox);
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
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
