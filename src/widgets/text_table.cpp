#include "widgets/text_table.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/drawn_once.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/strip_painted_scroll_bar.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

constexpr int kRowHeight = 40;
constexpr int kButtonHeight = 26;
// An icon button: the icon with room around it, as high as a labelled button.
constexpr int kIconSize = 18;
constexpr int kIconButtonWidth = 32;
// The room a plain cell leaves on either side of its text.
constexpr int kTextLeft = 10;
constexpr int kTextRight = 8;

TableCell cellOf(const QModelIndex& index) { return index.data(TextTableModel::cellRole).value<TableCell>(); }

class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A cell of buttons is as wide as its buttons painted side by side, a chip's cell as its tag, and a
    // text's cell as its text (or its second line) with the room painted beside it, so that a column
    // sized to its contents shows them whole.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const TableCell cell = cellOf(index);
        if (cell.actions.isEmpty() && !cell.chip) {
            size.setWidth(textWidth(option, cell));
        } else if (!cell.actions.isEmpty()) {
            const std::vector<QRect> rects = TextTableView::actionRectsOf(QRect(0, 0, 0, kButtonHeight), option.font, cell);
            size.setWidth(std::max(size.width(), rects.back().right() + 1 + 6));
        } else if (cell.chip) {
            QFont bold = option.font;
            bold.setWeight(QFont::DemiBold);
            size.setWidth(std::max(size.width(), 8 + QFontMetrics(bold).horizontalAdvance(cell.text) + 20 + 8));
        }
        return size;
    }
    // sizeHint(option, index).width(), the style asked only where it matters: a text's width is its own.
    int widthHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const TableCell cell = cellOf(index);
        return cell.actions.isEmpty() && !cell.chip ? textWidth(option, cell) : sizeHint(option, index).width();
    }

    // Every cell is painted here, without the style's item drawing (a style sheet's is slow on long lists).
    // A cell on an opaque ground is painted once for its contents and size and then copied: a table's
    // rows repeat their buttons, tags and many of their texts, and a keystroke of a search that repaints
    // a screen of rows would otherwise lay out and shape every text of it again.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The model's own cell where it gives its address (nothing else asks the model meanwhile).
        const TableCell* given = index.data(TextTableModel::cellAddressRole).value<const TableCell*>();
        const TableCell copy = given ? TableCell() : cellOf(index);
        const TableCell& cell = given ? *given : copy;
        const QRect r = option.rect;
        const QColor ground = groundOf(option, cell);
        // Copied only onto pixels (the window, an image), whole ones: a printout or a recording of the
        // texts painted gets the cell itself.
        const QTransform& at = painter->transform();
        const QPaintEngine* engine = painter->paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster || ground.alpha() != 255 || r.isEmpty()
            || at.type() > QTransform::TxTranslate || at.dx() != std::floor(at.dx()) || at.dy() != std::floor(at.dy())) {
            // Every pixel of the cell is painted here (the view leaves its ground to the cells): a
            // see-through ground goes on the table's own.
            const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
            if (ground.alpha() != 255 && view)
                painter->fillRect(r, view->viewport()->palette().brush(view->viewport()->backgroundRole()));
            paintCell(painter, option, cell, ground);
            return;
        }
        QStyleOptionViewItem local = option;
        local.rect = QRect(QPoint(0, 0), r.size());
        const QPixmap drawn = drawnOnce(painter, cellKey(cell, ground, option.font), r.size(),
                                        [&](QPainter& p) { paintCell(&p, local, cell, ground); }, true);
        painter->drawPixmap(r.topLeft(), drawn);
    }

private:
    // A text cell's width: its text (or its second line) with the room painted beside it.
    static int textWidth(const QStyleOptionViewItem& option, const TableCell& cell)
    {
        QFont font = option.font;
        font.setBold(cell.bold);
        // One pixel more than the text's rounded width: the cut below measures it unrounded.
        int text = QFontMetrics(font).horizontalAdvance(cell.text) + 1;
        const QFontMetrics small(scaledFont(option.font, 0.85));
        for (const QString& line : cell.detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text = std::max(text, small.horizontalAdvance(line) + 1);
        return kTextLeft + text + kTextRight;
    }

    static QColor groundOf(const QStyleOptionViewItem& option, const TableCell& cell)
    {
        return (option.state & QStyle::State_Selected) ? AppColors::highlight
               : cell.background.isValid()             ? cell.background
                                                       : AppColors::white;
    }

    // What the painting of a cell depends on, but for its size: the font, the colours (as two characters
    // each), the marks, the texts and the buttons, a separator between the texts.
    QString cellKey(const TableCell& cell, const QColor& ground, const QFont& font) const
    {
        if (!font.isCopyOf(m_keyedFont)) {
            if (font != m_keyedFont)
                m_fontKey = font.key();
            m_keyedFont = font;
        }
        const QChar sep(0x1F);
        const auto colour = [](QString& key, const QColor& c) {
            const QRgb rgba = c.isValid() ? c.rgba() : 0;
            key += QChar(char16_t(rgba >> 16));
            key += QChar(char16_t(rgba & 0xFFFF));
            key += QChar(c.isValid() ? u'v' : u'-');
        };
        QString key;
        key.reserve(32 + m_fontKey.size() + cell.text.size() + cell.detail.size());
        key += QStringLiteral("tableCell/");
        key += m_fontKey;
        key += sep;
        colour(key, ground);
        colour(key, cell.colour);
        key += QChar(char16_t((cell.bold ? 1 : 0) | (cell.chip ? 2 : 0) | (cell.alignRight ? 4 : 0) | (cell.detailStruck ? 8 : 0) | 0x40));
        key += sep;
        key += cell.text;
        key += sep;
        key += cell.detail;
        for (const QString& action : cell.actions) {
            key += sep;
            key += action;
        }
        for (const TableIconButton& icon : cell.icons) {
            key += sep;
            key += icon.icon;
            colour(key, icon.colour);
        }
        return key;
    }

    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const TableCell& cell, const QColor& ground) const
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QRect r = option.rect;
        painter->fillRect(r, ground);
        painter->setPen(AppColors::border);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setRenderHint(QPainter::Antialiasing);
        if (cell.chip) {
            QFont font = scaledFont(option.font, 0.92);
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            const QFontMetrics fm(font);
            const QColor colour = cell.colour.isValid() ? cell.colour : AppColors::textGrey;
            // In a column that gives way the tag keeps inside the cell, its text cut with "…".
            const int room = std::max(0, r.width() - 16 - 20);
            const QString text = fm.elidedText(cell.text, Qt::ElideRight, room);
            const QRect tag(r.left() + 8, r.center().y() - 12, fm.horizontalAdvance(text) + 20, 24);
            QColor tint = colour;
            tint.setAlphaF(0.12);
            QPainterPath path;
            path.addRoundedRect(tag, 12, 12);
            painter->fillPath(path, tint);
            painter->setPen(colour);
            painter->drawPath(path);
            painter->drawText(tag, Qt::AlignCenter, text);
        } else if (!cell.icons.empty()) {
            const std::vector<QRect> rects = TextTableView::actionRectsOf(r, option.font, cell);
            for (size_t i = 0; i < rects.size(); ++i) {
                const TableIconButton& button = cell.icons[i];
                const QColor colour = button.colour.isValid() ? button.colour : AppColors::primary;
                // The labelled buttons' face; an icon of another colour on a faint tint of its own.
                const bool primary = colour.rgb() == AppColors::primary.rgb();
                QPainterPath path;
                path.addRoundedRect(rects[i], 6, 6);
                painter->fillPath(path, primary ? AppColors::withAlpha(AppColors::primaryTint, colour.alpha())
                                                : AppColors::withAlpha(colour, colour.alpha() * 24 / 255));
                painter->setPen(colour);
                painter->drawPath(path);
                const QPixmap icon = shellIconPixmap(button.icon, colour, kIconSize);
                const QSize drawn = icon.deviceIndependentSize().toSize();
                painter->drawPixmap(rects[i].center().x() - drawn.width() / 2 + 1, rects[i].center().y() - drawn.height() / 2 + 1, icon);
            }
        } else if (!cell.actions.isEmpty()) {
            const std::vector<QRect> rects = TextTableView::actionRects(r, option.font, cell.actions);
            QFont font = option.font;
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            for (size_t i = 0; i < rects.size(); ++i) {
                QPainterPath path;
                path.addRoundedRect(rects[i], 6, 6);
                painter->fillPath(path, AppColors::primaryTint);
                painter->setPen(AppColors::primary);
                painter->drawPath(path);
                painter->drawText(rects[i], Qt::AlignCenter, cell.actions[int(i)]);
            }
        } else {
            QFont font = option.font;
            font.setBold(cell.bold);
            painter->setFont(font);
            painter->setPen(cell.colour.isValid() ? cell.colour : AppColors::text);
            const QRect text = r.adjusted(kTextLeft, 0, -kTextRight, 0);
            const Qt::Alignment side = cell.alignRight ? Qt::AlignRight : Qt::AlignLeft;
            const QStringList details = cell.detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QFont small = scaledFont(option.font, 0.85);
            small.setStrikeOut(cell.detailStruck);
            if (details.isEmpty()) {
                painter->drawText(text, side | Qt::AlignVCenter, QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, text.width()));
            } else if (details.size() == 1) {
                const QRect upper(text.left(), r.top() + 2, text.width(), r.height() / 2 - 1);
                const QRect lower(text.left(), r.center().y() + 1, text.width(), r.height() / 2 - 3);
                painter->drawText(upper, side | Qt::AlignBottom, QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, text.width()));
                painter->setFont(small);
                painter->setPen(AppColors::textGrey);
                painter->drawText(lower, side | Qt::AlignTop, QFontMetrics(small).elidedText(details.first(), Qt::ElideRight, text.width()));
            } else {
                // The text and its grey lines one under the other, the block centred in the row.
                const QFontMetrics big(font);
                const QFontMetrics little(small);
                int y = r.top() + (r.height() - big.height() - int(details.size()) * little.height()) / 2;
                painter->drawText(QRect(text.left(), y, text.width(), big.height()), side | Qt::AlignVCenter,
                                  big.elidedText(cell.text, Qt::ElideRight, text.width()));
                y += big.height();
                painter->setFont(small);
                painter->setPen(AppColors::textGrey);
                for (const QString& line : details) {
                    painter->drawText(QRect(text.left(), y, text.width(), little.height()), side | Qt::AlignVCenter,
                                      little.elidedText(line, Qt::ElideRight, text.width()));
                    y += little.height();
                }
            }
        }
        painter->restore();
    }

    mutable QFont m_keyedFont;
    mutable QString m_fontKey = QFont().key();
};

constexpr int kHeaderPadding = 8; // the header sheet's padding, either side of its label

// The header of a fitted table: the label of a column that gives way takes more lines, broken between its
// words, where the column is narrower than the label's one line.
class TextTableHeader : public QHeaderView {
public:
    explicit TextTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QFont labelFont() const
    {
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        return bold;
    }
    QString label(int logical) const { return model() ? model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString() : QString(); }
    // The least width of a section whose label may take more lines: its longest word.
    int leastWidth(int logical) const
    {
        const QFontMetrics fm(labelFont());
        int widest = 0;
        for (const QString& word : label(logical).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, fm.horizontalAdvance(word));
        return std::min(widest + 2 * kHeaderPadding + 2, sectionSizeHint(logical));
    }
    // The lines the label takes in a section `width` wide.
    int linesAt(int logical, int width) const
    {
        const QFontMetrics fm(labelFont());
        const QRect room(0, 0, std::max(1, width - 2 * kHeaderPadding - 1), 1000);
        return std::max(1, fm.boundingRect(room, Qt::TextWordWrap, label(logical)).height() / std::max(1, fm.lineSpacing()));
    }
    // Whether the header's height changed.
    bool setLines(int lines)
    {
        if (lines == m_lines)
            return false;
        m_lines = lines;
        updateGeometry();
        return true;
    }
    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        size.rheight() += (m_lines - 1) * QFontMetrics(labelFont()).lineSpacing();
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        const QString text = label(logical);
        const QFontMetrics fm(labelFont());
        if (fm.horizontalAdvance(text) <= rect.width() - 2 * kHeaderPadding - 1) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        // The section's ground as the style draws it, and the label broken between its words over it.
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logical;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        painter->save();
        painter->setFont(labelFont());
        painter->setPen(AppColors::textSecondary);
        painter->drawText(rect.adjusted(kHeaderPadding, 0, -kHeaderPadding, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        painter->restore();
    }

private:
    int m_lines = 1;
};

} // namespace

TextTableView::TextTableView(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new CellDelegate(this));
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new StripPaintedScrollBar(Qt::Vertical, this));
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, groundLeftToCells());
    QPalette pal = palette();
    pal.setColor(QPalette::Base, AppColors::white);
    setPalette(pal);
    // The header alone takes a style sheet; the cells are painted by the delegate.
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; color: %2; font-weight: 600; border: none;"
                                                     " border-bottom: 1px solid %3; padding: 8px; }")
                                          .arg(AppColors::greyBar.name(), AppColors::textSecondary.name(), AppColors::border.name()));
}

std::vector<QRect> TextTableView::actionRects(const QRect& cell, const QFont& font, const QStringList& actions)
{
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics fm(bold);
    std::vector<QRect> rects;
    int x = cell.left() + 6;
    for (const QString& action : actions) {
        const int w = fm.horizontalAdvance(action) + 20;
        rects.emplace_back(x, cell.center().y() - kButtonHeight / 2, w, kButtonHeight);
        x += w + 6;
    }
    return rects;
}

std::vector<QRect> TextTableView::actionRectsOf(const QRect& cell, const QFont& font, const TableCell& contents)
{
    if (contents.icons.empty())
        return actionRects(cell, font, contents.actions);
    std::vector<QRect> rects;
    int x = cell.left() + 6;
    for (size_t i = 0; i < contents.icons.size(); ++i) {
        rects.emplace_back(x, cell.center().y() - kButtonHeight / 2, kIconButtonWidth, kButtonHeight);
        x += kIconButtonWidth + 6;
    }
    return rects;
}

void TextTableView::chooseAction(const QModelIndex& index, int action)
{
    const TableCell cell = cellOf(index);
    if (action >= 0 && action < cell.actions.size())
        Q_EMIT actionChosen(index, action);
}

void TextTableView::setEndSpace(int pixels)
{
    m_endSpace = std::max(pixels, 0);
    updateGeometries();
}

void TextTableView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& c : m_modelWatch)
        disconnect(c);
    m_modelWatch.clear();
    QTableView::setModel(model);
    if (model) {
        const auto changed = [this] { contentsChanged(); };
        m_modelWatch = {connect(model, &QAbstractItemModel::modelReset, this, changed),
                        connect(model, &QAbstractItemModel::rowsInserted, this, changed),
                        connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
                        connect(model, &QAbstractItemModel::columnsInserted, this, changed),
                        connect(model, &QAbstractItemModel::columnsRemoved, this, changed),
                        connect(model, &QAbstractItemModel::dataChanged, this, changed),
                        connect(model, &QAbstractItemModel::headerDataChanged, this, changed)};
    }
    contentsChanged();
}

void TextTableView::fitColumns(std::vector<int> givingWay)
{
    if (!dynamic_cast<TextTableHeader*>(horizontalHeader())) {
        // The same header, able to break the labels of the columns that give way.
        QHeaderView* old = horizontalHeader();
        auto* header = new TextTableHeader(this);
        header->setStyleSheet(old->styleSheet());
        header->setDefaultAlignment(old->defaultAlignment());
        header->setHighlightSections(old->highlightSections());
        header->setSectionsClickable(old->sectionsClickable());
        header->setMinimumSectionSize(old->minimumSectionSize());
        header->setVisible(!old->isHidden());
        setHorizontalHeader(header);
    }
    m_givingWay = std::move(givingWay);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    contentsChanged();
}

void TextTableView::contentsChanged()
{
    m_contentsKnown = false;
    refit();
}

void TextTableView::refit()
{
    if (m_givingWay.empty() || !model() || m_refitting)
        return;
    const QScopedValueRollback<bool> guard(m_refitting, true);
    QHeaderView* header = horizontalHeader();
    const int count = header->count();
    if (!m_contentsKnown || int(m_wanted.size()) != count) {
        m_wanted.assign(size_t(count), 0);
        m_least.assign(size_t(count), 0);
        std::vector<int> shown;
        for (int c = 0; c < count; ++c)
            if (!isColumnHidden(c))
                shown.push_back(c);
        // The columns measured together, when they can be (one walk over the rows).
        std::vector<int> cells(size_t(count), -1);
        const std::vector<int> together = measureColumns(shown);
        for (size_t n = 0; n < together.size(); ++n)
            cells[size_t(shown[n])] = together[n];
        for (int c = 0; c < count; ++c) {
            if (isColumnHidden(c))
                continue;
            m_wanted[size_t(c)] = std::max(header->sectionSizeHint(c), cells[size_t(c)] >= 0 ? cells[size_t(c)] : sizeHintForColumn(c));
            m_least[size_t(c)] = m_wanted[size_t(c)];
        }
        // A column that gives way may be as narrow as its header's longest word, the label on more lines.
        for (const int c : m_givingWay)
            if (c >= 0 && c < count && !isColumnHidden(c)) {
                const auto* breaking = static_cast<const TextTableHeader*>(header);
                m_least[size_t(c)] = std::max(breaking->leastWidth(c), std::min(m_wanted[size_t(c)], header->minimumSectionSize()));
            }
        m_contentsKnown = true;
    }
    const auto gives = [this](int c) { return std::find(m_givingWay.begin(), m_givingWay.end(), c) != m_givingWay.end(); };
    int fixed = 0;
    int least = 0;
    int wanted = 0;
    int lastGiving = -1;
    for (int c = 0; c < count; ++c) {
        if (isColumnHidden(c))
            continue;
        if (gives(c)) {
            least += m_least[size_t(c)];
            wanted += m_wanted[size_t(c)];
            lastGiving = c;
        } else {
            fixed += m_wanted[size_t(c)];
        }
    }
    const int left = viewport()->width() - fixed;
    std::vector<int> widths = m_wanted;
    if (lastGiving >= 0) {
        // Shared in proportion: what is over among what each wants, or what is short among what each lacks.
        const bool roomy = left >= wanted;
        const int share = roomy ? left - wanted : std::max(0, left - least);
        const int among = roomy ? wanted : wanted - least;
        int given = 0;
        for (int c = 0; c < count; ++c) {
            if (isColumnHidden(c) || !gives(c))
                continue;
            const int base = roomy ? m_wanted[size_t(c)] : m_least[size_t(c)];
            const int weight = roomy ? m_wanted[size_t(c)] : m_wanted[size_t(c)] - m_least[size_t(c)];
            const int part = c == lastGiving ? share - given : among > 0 ? int(qint64(share) * weight / among) : 0;
            given += part;
            widths[size_t(c)] = base + std::max(0, part);
        }
    }
    for (int c = 0; c < count; ++c)
        if (!isColumnHidden(c) && header->sectionSize(c) != widths[size_t(c)])
            header->resizeSection(c, widths[size_t(c)]);
    int lines = 1;
    for (const int c : m_givingWay)
        if (c >= 0 && c < count && !isColumnHidden(c))
            lines = std::max(lines, static_cast<const TextTableHeader*>(header)->linesAt(c, widths[size_t(c)]));
    if (static_cast<TextTableHeader*>(header)->setLines(lines))
        updateGeometries();
}

void TextTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    refit();
}

void TextTableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Measured again in the fonts the table is shown in.
    contentsChanged();
}

void TextTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        contentsChanged();
}

void TextTableView::updateGeometries()
{
    QTableView::updateGeometries();
    // Rows scroll by the pixel: the room is more of the same scroll, painted as the empty table.
    if (m_endSpace > 0)
        verticalScrollBar()->setMaximum(std::max(0, verticalHeader()->length() + m_endSpace - viewport()->height()));
}

int TextTableView::sizeHintForColumn(int column) const
{
    const std::vector<int> hints = measureColumns({column});
    return hints.empty() ? QTableView::sizeHintForColumn(column) : hints.front();
}

std::vector<int> TextTableView::measureColumns(const std::vector<int>& wanted) const
{
    QAbstractItemModel* rows = model();
    const QHeaderView* header = verticalHeader();
    if (!rows || !dynamic_cast<CellDelegate*>(itemDelegate()))
        return {};
    const int columns = rows->columnCount(rootIndex());
    for (const int column : wanted)
        if (column < 0 || column >= columns || itemDelegateForColumn(column))
            return {};
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // What a width depends on besides the cell: the font, the style, the icons' size, the wrapping, the direction.
    const QString key = option.font.key() + QChar(0x1F) + QString::number(quintptr(style()), 16) + QChar(0x1F)
                        + QString::number(option.decorationSize.width()) + QLatin1Char('x')
                        + QString::number(option.decorationSize.height()) + QChar(0x1F)
                        + QChar(u'0' + int(wordWrap()) + 2 * int(option.direction));
    const auto* delegate = static_cast<const CellDelegate*>(itemDelegate());
    std::vector<int> hints(wanted.size(), 0);
    // Each row is asked once for what was measured of it, for all the columns wanted.
    const auto measure = [&](int logicalRow) {
        const QModelIndex first = rows->index(logicalRow, 0, rootIndex());
        QAbstractItemDelegate* own = itemDelegateForRow(logicalRow);
        auto* measured = own ? nullptr : first.data(TextTableModel::measuredRole).value<TextTableModel::Measured*>();
        if (measured && (measured->key != key || int(measured->widths.size()) != columns)) {
            measured->key = key;
            measured->widths.assign(size_t(columns), -1);
        }
        for (size_t n = 0; n < wanted.size(); ++n) {
            const int column = wanted[n];
            int width = measured ? measured->widths[size_t(column)] : -1;
            if (width < 0) {
                const QModelIndex index = rows->index(logicalRow, column, rootIndex());
                width = own ? own->sizeHint(option, index).width() : delegate->widthHint(option, index);
                if (measured)
                    measured->widths[size_t(column)] = width;
            }
            hints[n] = std::max(hints[n], width);
        }
    };
    // The rows QTableView measures, in its order: those shown, then one below and one above in turn, as
    // many as the columns' header's precision.
    const int most = horizontalHeader()->resizeContentsPrecision();
    const int top = std::max(0, header->visualIndexAt(0));
    int bottom = header->visualIndexAt(viewport()->height());
    if (!isVisible() || bottom == -1)
        bottom = rows->rowCount(rootIndex()) - 1;
    int processed = 0;
    int row = top;
    for (; row <= bottom; ++row) {
        const int logical = header->logicalIndex(row);
        if (header->isSectionHidden(logical))
            continue;
        measure(logical);
        if (++processed == most)
            break;
    }
    const int last = rows->rowCount(rootIndex()) - 1;
    int above = top;
    int below = row - 1;
    if (most == 0 || last == -1)
        processed = 0;
    while (processed != most && (above > 0 || below < last)) {
        int logical = -1;
        if ((processed % 2 && above > 0) || below == last) {
            while (above > 0) {
                --above;
                const int at = header->logicalIndex(above);
                if (header->isSectionHidden(at))
                    continue;
                logical = at;
                break;
            }
        } else {
            while (below < last) {
                ++below;
                const int at = header->logicalIndex(below);
                if (header->isSectionHidden(at))
                    continue;
                logical = at;
                break;
            }
        }
        if (logical < 0)
            continue;
        measure(logical);
        ++processed;
    }
    if (showGrid())
        for (int& hint : hints)
            ++hint;
    return hints;
}

void TextTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const TableCell cell = cellOf(index);
    if (cell.actions.isEmpty())
        return;
    const std::vector<QRect> rects = actionRectsOf(visualRect(index), font(), cell);
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(event->position().toPoint())) {
            chooseAction(index, int(i));
            return;
        }
}

void TextTableView::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const TableCell cell = cellOf(index);
    bool over = false;
    for (const QRect& r : actionRectsOf(visualRect(index), font(), cell))
        over = over || r.contains(event->position().toPoint());
    viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool TextTableView::groundLeftToCells() const
{
    const QWidget* port = viewport();
    const QBrush& ground = port->palette().brush(port->backgroundRole());
    return port->autoFillBackground() && ground.style() == Qt::SolidPattern && ground.isOpaque() && !showGrid()
           && !port->testAttribute(Qt::WA_StyledBackground) && dynamic_cast<CellDelegate*>(itemDelegate());
}

void TextTableView::paintGroundOutsideCells(const QRegion& region)
{
    // Where the rows and columns are, the cells paint every pixel; a column or row of another delegate
    // gets the ground under all of it.
    QRect cells;
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    bool ours = model() != nullptr;
    for (int c = 0; ours && c < columns->count(); ++c)
        if (!columns->isSectionHidden(c)) {
            ours = !itemDelegateForColumn(c);
            cells |= QRect(columns->sectionViewportPosition(c), 0, columns->sectionSize(c), 1);
        }
    const int top = std::max(0, rowAt(0));
    const int bottom = rowAt(viewport()->height() - 1) < 0 ? rows->count() - 1 : rowAt(viewport()->height() - 1);
    for (int r = top; ours && r <= bottom; ++r)
        ours = !itemDelegateForRow(r);
    cells.setTop(-rows->offset());
    cells.setHeight(rows->length());
    const QRegion open = ours ? region - cells : region;
    if (open.isEmpty())
        return;
    QPainter painter(viewport());
    const QBrush ground = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect& r : open)
        painter.fillRect(r, ground);
}

bool TextTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        // The viewport's ground is painted here, around the cells only, rather than by Qt under all of
        // it (each keystroke of a search would fill a screen of rows that the cells then cover). When
        // its ground is not one solid colour (or it has none), Qt paints it again, from the next paint.
        const bool leftToCells = groundLeftToCells();
        if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent) != leftToCells) {
            viewport()->setAttribute(Qt::WA_OpaquePaintEvent, leftToCells);
            viewport()->update();
        }
        if (leftToCells)
            paintGroundOutsideCells(static_cast<QPaintEvent*>(event)->region());
    }
    // Over an icon button, the tooltip is that button's name (elsewhere, the cell's own tooltip).
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const TableCell cell = cellOf(index);
        if (!cell.icons.empty()) {
            const std::vector<QRect> rects = actionRectsOf(visualRect(index), font(), cell);
            for (size_t i = 0; i < rects.size(); ++i)
                if (rects[i].contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), cell.icons[i].name, viewport(), rects[i]);
                    return true;
                }
        }
    }
    return QTableView::viewportEvent(event);
}

void TextTableView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid() && model()) {
        // The row's first action: the last column that has actions holds the row's buttons. Buttons that
        // record something are left to a click.
        for (int column = model()->columnCount() - 1; column >= 0; --column) {
            const QModelIndex index = model()->index(currentIndex().row(), column);
            const TableCell cell = cellOf(index);
            if (!cell.actions.isEmpty()) {
                if (cell.records)
                    break;
                chooseAction(index, 0);
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace kelvora
