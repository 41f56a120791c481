#pragma once

// A table of texts: one model of rows of cells and a view that paints them (never a widget per row).
// A cell is plain text, bold or coloured text, a chip (the text in a rounded tag of its colour), or a
// row of action buttons painted in the cell (labelled, or icons named by their tooltips), on the
// table's white or a background of its own (a totals row shaded apart from the lines: `shadeRow`); a
// selected row shows the selection colour whatever its background. A click on an action, or Enter on
// a row (its first action), reports the row's index and the action's position; buttons that record
// something at once (post, remove, switch a status) are marked `records`, and Enter leaves them to a
// click.

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <vector>

namespace kelvora {

// A button of a cell drawn as an icon alone: `icon` is a name of the shell icons (shell_icons.h) and
// `name` what it does, shown as its tooltip and read as its accessible name; `colour` is the icon's
// (invalid: the table's primary colour; a faded one reads as not available).
struct TableIconButton {
    QString icon;
    QString name;
    QColor colour = {};
};

struct TableCell {
    QString text;
    QColor colour;       // invalid: the table's text colour
    bool bold = false;
    bool chip = false;   // the text in a rounded tag: the colour on its own faint tint
    QStringList actions; // buttons painted in the cell, in order: their labels, or the names of icon buttons
    std::vector<TableIconButton> icons; // when not empty, the actions drawn as these icons (one per action)
    QString toolTip;
    QString detail;      // a second line in small grey under the text (plain cells); "\n" starts another
    bool detailStruck = false; // the grey lines struck through (a price no longer asked)
    bool alignRight = false;
    QColor background;   // invalid: the table's white
    bool records = false; // the actions record something at once: Enter on the row does not choose them

    static TableCell plain(QString text) { return make(std::move(text), {}, false, false); }
    static TableCell strong(QString text) { return make(std::move(text), {}, true, false); }
    static TableCell coloured(QString text, QColor colour) { return make(std::move(text), colour, false, false); }
    static TableCell tag(QString text, QColor colour) { return make(std::move(text), colour, false, true); }
    static TableCell buttons(QStringList actions, QString toolTip = {})
    {
        TableCell c;
        c.actions = std::move(actions);
        c.toolTip = std::move(toolTip);
        return c;
    }
    // Buttons whose press records something (a posting, a removal, a status switched): only a click
    // chooses them, never Enter on the row, so moving through a list with the keyboard changes nothing.
    static TableCell recordingButtons(QStringList actions, QString toolTip = {})
    {
        TableCell c = buttons(std::move(actions), std::move(toolTip));
        c.records = true;
        return c;
    }
    // Buttons drawn as icons, chosen as labelled buttons are (their actions are the icons' names).
    static TableCell iconButtons(std::vector<TableIconButton> icons)
    {
        TableCell c;
        for (const TableIconButton& icon : icons)
            c.actions << icon.name;
        c.icons = std::move(icons);
        return c;
    }
    static TableCell recordingIconButtons(std::vector<TableIconButton> icons)
    {
        TableCell c = iconButtons(std::move(icons));
        c.records = true;
        return c;
    }

private:
    static TableCell make(QString text, QColor colour, bool bold, bool chip)
    {
        TableCell c;
        c.text = std::move(text);
        c.colour = colour;
        c.bold = bold;
        c.chip = chip;
        return c;
    }
};
using TableRow = std::vector<TableCell>;

// Gives every cell of `row` the background `colour` (a totals row set apart from the lines).
inline TableRow shadeRow(TableRow row, const QColor& colour)
{
    for (TableCell& cell : row)
        cell.background = colour;
    return row;
}

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int cellRole = Qt::UserRole + 1;
    // What a view has measured of a row's cells, kept with the row while it is not replaced: each column's
    // width as the view's delegate sizes it (-1 not yet), for the view's measure `key`. Its address, as
    // the data of measuredRole (on any cell of the row), holds until the next call. A model between the
    // table and a view that changes the cells must not pass this role on.
    struct Measured {
        QString key;
        std::vector<int> widths;
    };
    static constexpr int measuredRole = Qt::UserRole + 2;
    // The address of the cell itself (a `const TableCell*`), held until the next call: what a paint reads
    // without a copy.
    static constexpr int cellAddressRole = Qt::UserRole + 3;

    explicit TextTableModel(QStringList headers, QObject* parent = nullptr);

    // New rows, shown in their own order.
    void setRows(std::vector<TableRow> rows);
    // `count` rows made only when asked for: row i is `make(i)`, made the first time it is shown and
    // kept while it is among the last few hundred made. For long lists whose records are cheap to keep
    // and whose texts are not: a ledger of 20,000 lines makes the texts of the rows on screen only.
    // `make` runs on the UI thread and keeps what it reads alive; setRows ends it.
    using RowMaker = std::function<TableRow(int row)>;
    void setRowMaker(int count, RowMaker make);
    // Shows the rows in another order without touching them: order[i] is the row shown at i (every row
    // once). A list sorted by a header click is a new order, not a copy of its rows.
    void setOrder(std::vector<int> order);
    // Tooltips of the column headers, in column order.
    void setHeaderToolTips(QStringList toolTips) { m_headerToolTips = std::move(toolTips); }
    // The rows given to setRows in their own order, whatever order they are shown in (none while a
    // row maker makes them).
    const std::vector<TableRow>& rows() const { return m_rows; }
    // The cell shown at (row, column). Of rows made when asked for, the reference holds until the
    // next call.
    const TableCell& cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The row stored at `stored`: given, or made (and kept) by the row maker.
    const TableRow& storedRow(int stored) const;

    QStringList m_headers;
    QStringList m_headerToolTips;
    std::vector<TableRow> m_rows;
    mutable std::vector<Measured> m_measured; // of m_rows, made when first asked for
    std::vector<int> m_order; // empty: the rows' own order
    RowMaker m_make;
    int m_madeCount = 0;
    // Rows made, each in the slot of its number modulo the slots' count: the rows on screen are
    // made once, whatever the order they are shown in.
    struct Made {
        int row = -1;
        TableRow cells;
        Measured measured;
    };
    mutable std::vector<Made> m_made;
};

class TextTableView : public QTableView {
    Q_OBJECT
public:
    explicit TextTableView(QWidget* parent = nullptr);

    // Where each labelled button is painted inside `cell`, in the view's font, each as wide as its label.
    static std::vector<QRect> actionRects(const QRect& cell, const QFont& font, const QStringList& actions);
    // Where each action of the cell `contents` is painted: its labelled buttons, or its icon buttons,
    // all of one size.
    static std::vector<QRect> actionRectsOf(const QRect& cell, const QFont& font, const TableCell& contents);
    // Chooses the action as a click would (for the keyboard and for tests).
    void chooseAction(const QModelIndex& index, int action);
    // Room after the last row, so that it can be scrolled out from under a button floating over the
    // table's lower corner (FloatingButton::clearance()); 0, the default, ends the scroll at the last row.
    void setEndSpace(int pixels);
    // Sizes every column to what it shows (its header, and its cells' texts, tags and buttons), so that
    // codes, dates, amounts and buttons are shown whole, and lets the columns `givingWay` (names, notes)
    // share the width that is left: they are the ones cut with "…" when the table is narrow, each in
    // proportion to what it lacks, and never narrower than its header. Where even that is wider than the
    // table, it scrolls sideways. Kept up as the rows and the table's width change.
    void fitColumns(std::vector<int> givingWay);
    // The columns that give way to the others, once fitColumns has been called.
    const std::vector<int>& columnsGivingWay() const { return m_givingWay; }
    void setModel(QAbstractItemModel* model) override;

Q_SIGNALS:
    // `index` is of the view's model (a proxy's, when the view shows one).
    void actionChosen(const QModelIndex& index, int action);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    // As QTableView measures a column (the rows shown, then up to the header's precision of rows about
    // them), each row's width kept with the row: a search that changes the rows shown at every
    // keystroke measures only the rows it has not shown before.
    int sizeHintForColumn(int column) const override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Gives the columns their widths for the table's width (fitColumns), measuring what they show again
    // when the rows have changed.
    void refit();
    void contentsChanged();
    // Whether the viewport's ground is left to the cells and painted here around them only.
    bool groundLeftToCells() const;
    // sizeHintForColumn of each column `wanted`, in one walk over the rows; empty where QTableView must
    // measure (another delegate, no model, a column outside).
    std::vector<int> measureColumns(const std::vector<int>& wanted) const;
    void paintGroundOutsideCells(const QRegion& region);

    int m_endSpace = 0;
    std::vector<int> m_givingWay;
    bool m_contentsKnown = false;
    bool m_refitting = false;
    std::vector<int> m_wanted; // what each column shows whole
    std::vector<int> m_least;  // its header
    std::vector<QMetaObject::Connection> m_modelWatch;
};

} // namespace kelvora

Q_DECLARE_METATYPE(kelvora::TableCell)
Q_DECLARE_METATYPE(kelvora::TextTableModel::Measured*)
Q_DECLARE_METATYPE(const kelvora::TableCell*)
