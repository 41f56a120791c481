/*
 * Shows search results, or one message in their place, in a list that floats over its page. The
 * list hands rows or a message to its Model, and the Delegate paints straight from that Model;
 * setting either one replaces the other and drops the highlight. The height is worked out from the
 * present contents, so place belongs after setRows or setMessage. Scrolling and row positions rest
 * on every row being kRowHeight tall. Clicks come in as cardClicked and go out as rowClicked.
 */
#include "widgets/floating_results_list.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QAbstractListModel>
#include <QEasingCurve>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <vector>

namespace kelvora {

namespace {

const QColor kTitleColour = AppColors::text;
const QColor kGrey = AppColors::textGrey;
const QColor kRowLine = AppColors::greyBar;
const QColor kHighlight = AppColors::highlight;

constexpr int kPadX = 12;
constexpr int kPadY = 6;
constexpr int kLineGap = 2;
constexpr int kTagGap = 6;
constexpr int kTagPadX = 6;
constexpr int kTagPadY = 1;

} // namespace

// The rows, or the one message line that stands for them.
class FloatingResultsList::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Empty rows leave a list without any line, not a message.
    void setRows(const QList<Row>& rows)
    {
        beginResetModel();
        m_rows.assign(rows.cbegin(), rows.cend());
        m_message.clear();
        // The old index would point at a different row in the new list.
        m_highlighted = -1;
        endResetModel();
    }
    // An empty text counts as no message, so the list is then simply empty.
    void setMessage(const QString& text)
    {
        beginResetModel();
        m_rows.clear();
        m_message = text;
        m_highlighted = -1;
        endResetModel();
    }

    bool showsMessage() const { return !m_message.isEmpty(); }
    const QString& message() const { return m_message; }
    int rows() const { return int(m_rows.size()); }
    // The index is not checked here; callers keep it within rows().
    const Row& row(int index) const { return m_rows[std::size_t(index)]; }
    int highlighted() const { return m_highlighted; }
    // Emits no dataChanged: setHighlightedRow repaints the two rows concerned itself.
    void setHighlighted(int index) { m_highlighted = index; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : showsMessage() ? 1 : rows();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return showsMessage() ? m_message : text(index.row());
    }

    // Title "A", tag "B" and details "C" give "A B", a line break, then "C"; without a tag the
    // extra space goes too.
    QString text(int index) const
    {
        const Row& r = row(index);
        return r.title + (r.tag.isEmpty() ? QString() : QStringLiteral(" ") + r.tag) + QLatin1Char('\n') + r.details;
    }

private:
    std::vector<Row> m_rows;
    QString m_message;
    int m_highlighted = -1;
};

// Paints a row: the highlight when the keys chose it, the title cut with an ellipsis where the tag
// begins, the tag (on its ground), the grey details under them, and a faint line at the bottom.
class FloatingResultsList::Delegate : public QStyledItemDelegate {
public:
    Delegate(const Model* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The height depends only on which kind of line is shown, never on the text, so a row's
        // position is its index times kRowHeight.
        return {0, m_model->showsMessage() ? kMessageHeight : kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect item = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        if (!m_model->showsMessage() && index.row() == m_model->highlighted())
            p->fillRect(item, kHighlight);
        // Drawn after the highlight so that the line stays visible on a highlighted row.
        p->fillRect(QRect(item.left(), item.bottom(), item.width(), 1), kRowLine);
        if (m_model->showsMessage()) {
            p->setFont(option.font);
            p->setPen(kGrey);
            p->drawText(item, Qt::AlignCenter, m_model->message());
        } else {
            paintRow(p, item.adjusted(kPadX, kPadY, -kPadX, -kPadY), option.font, m_model->row(index.row()));
        }
        p->restore();
    }

private:
    // Lays out one row from the right: the tag is measured first and the title gets what is left.
    // With 300 pixels inside and a tag text of 40 on a ground, the tag takes 40 + 12 = 52 and the
    // title 300 - 52 - 6 = 242. The font, pen and clip it changes are put back by paint.
    static void paintRow(QPainter* p, const QRect& inner, const QFont& base, const Row& row)
    {
        QFont title = base;
        title.setBold(true);
        const QFontMetrics titleMetrics(title);
        int lineHeight = titleMetrics.height();
        int tagWidth = 0;
        QFont tag = base;
        const bool ground = row.tagLook.ground.isValid();
        if (!row.tag.isEmpty()) {
            tag.setBold(row.tagLook.bold);
            // A size of 0 or less keeps the list's own font size.
            if (row.tagLook.pixelSize > 0)
                tag.setPixelSize(row.tagLook.pixelSize);
            const QFontMetrics tagMetrics(tag);
            tagWidth = tagMetrics.horizontalAdvance(row.tag) + (ground ? 2 * kTagPadX : 0);
            // The taller of title and tag sets the line, so a tag's ground is not squeezed and the
            // details start below both.
            lineHeight = std::max(lineHeight, tagMetrics.height() + (ground ? 2 * kTagPadY : 0));
        }
        // Details have no ellipsis; what is too long is cut off here.
        p->setClipRect(inner);
        const QRect top(inner.left(), inner.top(), inner.width(), lineHeight);
        const int titleWidth = std::max(0, inner.width() - (tagWidth > 0 ? tagWidth + kTagGap : 0));
        p->setFont(title);
        p->setPen(kTitleColour);
        p->drawText(QRect(top.left(), top.top(), titleWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(row.title, Qt::ElideRight, titleWidth));
        if (tagWidth > 0) {
            // QRect's right() is its last pixel, hence the + 1 to end the tag flush with the inner
            // edge.
            const QRect box(top.right() + 1 - tagWidth, top.top(), tagWidth, lineHeight);
            if (ground) {
                // Smoothing is on only for the rounded corners.
                p->setRenderHint(QPainter::Antialiasing, true);
                p->setPen(Qt::NoPen);
                p->setBrush(row.tagLook.ground);
                p->drawRoundedRect(QRectF(box), 4, 4);
                p->setRenderHint(QPainter::Antialiasing, false);
            }
            p->setFont(tag);
            p->setPen(row.tagLook.text);
            p->drawText(box, Qt::AlignCenter, row.tag);
        }
        QFont details = base;
        details.setPixelSize(11);
        p->setFont(details);
        p->setPen(kGrey);
        p->drawText(QRect(inner.left(), top.bottom() + 1 + kLineGap, inner.width(), inner.bottom() - top.bottom()),
                    Qt::AlignLeft | Qt::AlignTop, row.details);
    }

    const Model* m_model;
};

FloatingResultsList::FloatingResultsList(const QString& objectName, QWidget* page)
    : CardListView(page), m_model(new Model(this))
{
    setObjectName(objectName);
    setFrameShape(QFrame::StyledPanel);
    // The selector names this list alone, so other lists on the page keep their look.
    setStyleSheet(QStringLiteral("QListView#%1 { background: white; border: 1px solid " CSS_GREY_300 "; border-radius: 8px; }")
                      .arg(objectName));
    setModel(m_model);
    setItemDelegate(new Delegate(m_model, this));
    connect(this, &CardListView::cardClicked, this, [this](int row, int) { Q_EMIT rowClicked(row); });
    hide();
}

FloatingResultsList::~FloatingResultsList() = default;

int FloatingResultsList::partAt(int row, const QPoint&) const
{
    // The message line is no card, and neither is a row out of range.
    return !m_model->showsMessage() && row >= 0 && row < m_model->rows() ? cardPart : noPart;
}

void FloatingResultsList::setRows(const QList<Row>& rows)
{
    m_model->setRows(rows);
}

void FloatingResultsList::setMessage(const QString& text)
{
    m_model->setMessage(text);
}

void FloatingResultsList::place(QWidget* field, int maxHeight)
{
    QWidget* page = parentWidget();
    // mapTo needs the page to be an ancestor of the field. The list starts 4 pixels below the
    // field's lower edge.
    const QPoint corner = field->mapTo(page, QPoint(0, field->height() + 4));
    // On a page narrower than 76 pixels the width stops at 0 instead of going negative.
    setGeometry(corner.x(), corner.y(), std::max(0, page->width() - 76), contentHeight(maxHeight));
    raise();
}

void FloatingResultsList::scrollToRow(int index)
{
    if (!isVisible() || index < 0)
        return;
    // With no start value set, the movement begins wherever the bar stands. The bar limits the end
    // value to its range, so the last rows stop at the bottom.
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(100);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(index * kRowHeight);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Scrolls by the least that shows the whole row, and not at all when it is already in view. With
// room for 4 rows and the bar at 0, row 3 stays put, while row 5 moves the bar to 5 - 4 + 1 = 2
// row heights and becomes the last one visible.
void FloatingResultsList::keepRowInView(int index, int visibleHeight)
{
    if (index < 0 || !isVisible())
        return;
    const int top = index * kRowHeight;
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top > bar->value() + visibleHeight - kRowHeight)
        bar->setValue(top - visibleHeight + kRowHeight);
}

void FloatingResultsList::setHighlightedRow(int index)
{
    const int old = m_model->highlighted();
    if (index == old)
        return;
    m_model->setHighlighted(index);
    // Both the row losing the highlight and the one gaining it need painting; -1 stands for none
    // and is skipped.
    for (int row : {old, index}) {
        if (row >= 0 && row < m_model->rowCount())
            viewport()->update(visualRect(m_model->index(row)));
    }
}

int FloatingResultsList::contentHeight(int maxHeight) const
{
    const int rows = m_model->showsMessage() ? kMessageHeight : m_model->rows() * kRowHeight;
    // The frame's two edges count towards the height, otherwise the last row would be clipped.
    // Beyond maxHeight the list scrolls.
    return std::min(2 * frameWidth() + rows, maxHeight);
}

QString FloatingResultsList::rowText(int index) const
{
    // The message stands as row 0, so any other index gives an empty text.
    if (m_model->showsMessage())
        return index == 0 ? m_model->message() : QString();
    if (index < 0 || index >= m_model->rows())
        return {};
    return m_model->text(index);
}

} // namespace kelvora
