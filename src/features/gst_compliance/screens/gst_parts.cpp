/*
 * Builds the shared pieces of the GST tabs: the scrolling page, cards, counters, tables and the
 * status banner. A tab starts with scrollingColumn, adds cards to the column it gets back and
 * fills each card through the body layout that card hands out. Qt parents own the widgets, so
 * callers keep plain pointers. Style rules on the containers mostly name one object, because
 * QLabel is itself a QFrame and a bare QFrame rule would draw borders round the labels inside.
 */
#include "features/gst_compliance/screens/gst_parts.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora::gst {

// Plain text is forced because QLabel otherwise guesses the format and would render a text holding
// tags as markup.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

// Returns the column to add to and sets `page` to the widget that holds it, which must not be
// null. The tab must not have a layout yet, as this installs one. EInvoiceTab::placeTiles counts
// on the side margins of 20.
QVBoxLayout* scrollingColumn(QWidget* tab, const QString& name, QWidget** page)
{
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(tab);
    // Lets the page follow the width of the scroll area, so wrapped texts and stretched rows adapt
    // to it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(name);
    body->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(name, AppColors::pageBackground.name()));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    // The page gets its layout before it is handed over, so the scroll area can size it from the
    // content.
    scroll->setWidget(body);
    outer->addWidget(scroll);
    *page = body;
    return column;
}

// `body` receives the column under the heading and `titleRow` the heading's own row; either may be
// null when the caller does not need it. The name ends up in the style selector, so it has to be a
// valid style sheet identifier. EInvoiceTab::placeTiles counts on the side margins of 18.
QFrame* card(QWidget* parent, const QString& name, const QString& icon, const QString& title, QVBoxLayout** body,
             QHBoxLayout** titleRow, const QColor& iconColour)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid %2; border-radius: 12px; }")
                             .arg(name, AppColors::border.name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(12);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* mark = new QLabel(frame);
    mark->setPixmap(shellIconPixmap(icon, iconColour, 20));
    auto* heading = plainLabel(title, frame, QStringLiteral("font-size: 15px; font-weight: 600; color: " CSS_TEXT ";"));
    heading->setObjectName(name + QStringLiteral("Title"));
    row->addWidget(mark);
    row->addWidget(heading, 1);
    column->addLayout(row);
    if (titleRow)
        *titleRow = row;
    if (body)
        *body = column;
    return frame;
}

// The name itself goes to the label with the figure, so the figure can be looked up by it; the
// frame gets the name with "Box" added. An empty icon leaves the icon out.
QWidget* counter(QWidget* parent, const QString& name, const QString& icon, const QString& figure,
                 const QString& label, const QColor& colour)
{
    auto* box = new QFrame(parent);
    box->setObjectName(name + QStringLiteral("Box"));
    // An alpha of 20 out of 255 gives a faint tint. HexArgb puts the alpha first, so pure red
    // becomes "#14ff0000".
    box->setStyleSheet(QStringLiteral("QFrame#%1Box { background: %2; border-radius: 10px; }")
                           .arg(name, QColor(colour.red(), colour.green(), colour.blue(), 20).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    if (!icon.isEmpty()) {
        auto* mark = new QLabel(box);
        mark->setPixmap(shellIconPixmap(icon, colour, 22));
        mark->setAlignment(Qt::AlignCenter);
        column->addWidget(mark);
    }
    auto* number = plainLabel(figure, box, QStringLiteral("font-size: 24px; font-weight: 700; color: %1;").arg(colour.name()));
    number->setObjectName(name);
    number->setAlignment(Qt::AlignCenter);
    auto* caption = plainLabel(label, box, QStringLiteral("font-size: 12px; color: " CSS_TEXT_GREY ";"));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    column->addWidget(caption);
    return box;
}

// Builds the table from ordinary rows instead of a table view. Each row is its own layout, and the
// columns line up because each row uses the same margins, spacing and stretch factors.
QWidget* fixedTable(QWidget* parent, const std::vector<Column>& columns, const std::vector<QStringList>& rows,
                    const QString& placeholder, bool totalRow)
{
    auto* table = new QWidget(parent);
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto makeRow = [&](const QStringList& texts, const QString& style, const QString& background) {
        auto* line = new QFrame(table);
        line->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; border-bottom: 1px solid %2; }")
                                .arg(background, AppColors::border.name()));
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(10, 8, 10, 8);
        cells->setSpacing(8);
        // The columns decide the cell count: a row with too few texts gets blank cells, and texts
        // beyond the last column are not shown.
        for (size_t i = 0; i < columns.size(); ++i) {
            // The rule on the row's frame reaches its labels too, so each cell switches border and
            // background off again.
            auto* cell = plainLabel(i < size_t(texts.size()) ? texts[qsizetype(i)] : QString(), line,
                                    QStringLiteral("border: none; background: transparent; ") + style);
            cell->setMinimumWidth(0);
            // Stretch factors are whole numbers, so weights are scaled by ten: 1.5 and 1 become 15
            // and 10. A second decimal is lost.
            cells->addWidget(cell, int(columns[i].weight * 10));
        }
        column->addWidget(line);
    };
    QStringList titles;
    for (const Column& c : columns)
        titles << c.title;
    makeRow(titles, QStringLiteral("font-weight: 600; color: " CSS_TEXT_SECONDARY "; font-size: 12px;"), AppColors::greyBar.name());
    for (size_t r = 0; r < rows.size(); ++r) {
        // Only the last row can be the total, and only when the caller asks for it.
        const bool total = totalRow && r + 1 == rows.size();
        makeRow(rows[r], total ? QStringLiteral("font-weight: 700; color: " CSS_TEXT "; font-size: 13px;")
                               : QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-size: 13px;"),
                total ? AppColors::primaryTint.name() : QStringLiteral("white"));
    }
    // The headings are already in place, so the placeholder appears below them.
    if (rows.empty()) {
        auto* empty = plainLabel(placeholder, table, QStringLiteral("color: " CSS_HINT "; font-size: 13px; padding: 18px;"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    }
    return table;
}

// Sets up the labels without content or style; the banner says nothing until setStatus is called.
// The name has to be usable in a style selector, as setStatus builds its rule from objectName().
StatusBanner::StatusBanner(const QString& name, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    m_icon = new QLabel(this);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = plainLabel(QString(), this);
    m_title->setObjectName(name + QStringLiteral("Title"));
    m_line = plainLabel(QString(), this);
    m_line->setObjectName(name + QStringLiteral("Line"));
    m_line->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    m_badge = plainLabel(QString(), this);
    m_badge->setObjectName(name + QStringLiteral("Badge"));
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
}

// Replaces the whole look in one call, so nothing of an earlier status remains. The background
// tint, border, icon, title and badge take their colours from `tone`; the line keeps a neutral
// text colour.
void StatusBanner::setStatus(const QString& icon, const QString& title, const QString& line, const QString& badge,
                        const QColor& tone)
{
    m_tone = tone;
    const QString tint = QColor(tone.red(), tone.green(), tone.blue(), 26).name(QColor::HexArgb);
    // The rule is bound to this object's name, so renaming the banner after construction takes
    // effect only at the next call.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                      .arg(objectName(), tint, tone.name()));
    m_icon->setPixmap(shellIconPixmap(icon, tone, 24));
    m_title->setText(title);
    // darker(140) divides the brightness by 1.4, so a value of 210 becomes 150 and the title
    // stands out from the tint of the same colour.
    m_title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: %1;").arg(tone.darker(140).name()));
    m_line->setText(line);
    m_line->setStyleSheet(QStringLiteral("font-size: 13px; color: " CSS_TEXT_SECONDARY ";"));
    m_badge->setText(badge);
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 3px 12px;"
                                          " font-size: 12px; font-weight: 700;").arg(tone.name()));
}

} // namespace kelvora::gst
