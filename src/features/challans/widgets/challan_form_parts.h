#pragma once

// Pieces the two challan forms share: a field with its caption above it, a teal section heading, the
// page's title bar with its back arrow, rows of fields laid out again when the form's width crosses its
// breakpoint, and the way an amount field writes and reads its number (challan_numbers.h).

#include "features/challans/logic/challan_numbers.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace kelvora {

namespace challan_form {

// A white card with a light grey border and rounded corners, named `name`.
QFrame* whiteCard(const QString& name, QWidget* parent);

// `editor` under a small grey caption; the holder is named after the editor with "Field" appended.
QWidget* captioned(const QString& caption, QWidget* editor, QWidget* parent);

// A small teal icon (a shell icon's name) and the title in teal.
QWidget* sectionHeading(const QString& icon, const QString& title, QWidget* parent);

// The title bar of a page over the main window: the back arrow (named "pageBack"), the title and,
// returned through `actions`, a row at the right for the page's own buttons.
QWidget* pageTitleBar(const QString& title, std::function<void()> back, QWidget* parent, QLabel** titleLabel = nullptr,
                      QBoxLayout** actions = nullptr);

// Rows of widgets in a column; arrange() puts them out again (the widgets stay, so typed text and the
// caret stay with them). A width of 0 lets a widget stretch; a row of fixed widths keeps to the left.
class FieldRows {
public:
    struct Cell {
        QWidget* widget;
        int width = 0;
    };
    explicit FieldRows(QVBoxLayout* column) : m_column(column) {}
    void arrange(const std::vector<std::vector<Cell>>& rows);

private:
    QVBoxLayout* m_column;
};

} // namespace challan_form

} // namespace kelvora
