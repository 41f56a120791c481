#pragma once

// Pieces the GST compliance tabs are built of: a white card with an icon and a title, a counter (a large
// figure over its label), a table of fixed columns with its placeholder, and a coloured status banner
// with its badge. Every text is set as plain text.

#include "core/theme/app_colors.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kelvora::gst {

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& style = {});

// A tab's body: one column that scrolls, on the page's grey, filling `tab`. `page` gets the column's
// widget (the parent for what goes in it).
QVBoxLayout* scrollingColumn(QWidget* tab, const QString& name, QWidget** page);

// A card; `body` gets its column (under the title row), `titleRow` the row of its title for buttons at the right.
QFrame* card(QWidget* parent, const QString& name, const QString& icon, const QString& title, QVBoxLayout** body,
             QHBoxLayout** titleRow = nullptr, const QColor& iconColour = AppColors::primary);

// An icon (optional), a large figure and a label under it; the figure's label is named `name`.
QWidget* counter(QWidget* parent, const QString& name, const QString& icon, const QString& figure,
                 const QString& label, const QColor& colour);

// A header row of columns in the given relative widths, then rows of texts, or the placeholder when
// there are none. The last row is set apart when `totalRow` is set.
struct Column {
    QString title;
    double weight;
};
QWidget* fixedTable(QWidget* parent, const std::vector<Column>& columns, const std::vector<QStringList>& rows,
                    const QString& placeholder, bool totalRow = false);

// A rounded banner tinted with `tone`: an icon, a bold title over a line, and a badge at the right.
class StatusBanner : public QFrame {
public:
    StatusBanner(const QString& name, QWidget* parent);
    void setStatus(const QString& icon, const QString& title, const QString& line, const QString& badge,
                   const QColor& tone);

    QLabel* titleLabel() const { return m_title; }
    QLabel* lineLabel() const { return m_line; }
    QLabel* badgeLabel() const { return m_badge; }
    QColor tone() const { return m_tone; }

private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_line;
    QLabel* m_badge;
    QColor m_tone;
};

} // namespace kelvora::gst
