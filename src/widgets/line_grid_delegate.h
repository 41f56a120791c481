#pragma once

// The cells of a data-entry grid whose rows are lines edited in place (the purchase lines, the bulk add
// rows): a borderless field with an underline that writes into the line on every keystroke, numbers
// right-aligned and only digits and points, a pick list under a cell's arrow, the remove and expand
// buttons painted in their columns, and Enter in a cell handed to the model. The model says what each
// column is through LineGridCells; the text a cell shows comes from its display, alignment, background
// and foreground roles (a bold Qt::FontRole makes it bold), after the pixmap of its decoration role when
// it has one.

#include <QColor>
#include <QModelIndex>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace kelvora {

class LineGridCells {
public:
    // Pick: chosen from its list only (the field does not take typing; Space, Enter or Alt+Down opens it).
    enum class Kind { Text, Number, Pick, Button, Fixed };
    virtual ~LineGridCells() = default;

    virtual Kind cellKind(int column) const = 0;
    virtual QString cellPlaceholder(int /*column*/) const { return {}; }
    // A button column's icon and colour.
    virtual std::pair<QString, QColor> cellButton(const QModelIndex& index) const = 0;
    // The text an open editor should hold now: nullopt keeps what it holds (a number typed as 1.50
    // while the line holds 1.5).
    virtual std::optional<QString> editorText(const QModelIndex& index, const QString& shown) const = 0;
    // The choices under the cell's arrow (label, value); none: no arrow.
    virtual std::vector<std::pair<QString, QVariant>> cellChoices(const QModelIndex& /*index*/) const { return {}; }
    // A choice taken; the text the open editor shows for it.
    virtual QString cellPicked(const QModelIndex& index, const QVariant& value) = 0;
    // A search button at the end of the cell's editor ("Search & map details"), and its press.
    virtual bool cellHasSearch(int /*column*/) const { return false; }
    virtual void cellSearch(const QModelIndex& /*index*/) {}
    // Enter pressed in the cell's editor.
    virtual void cellEntered(const QModelIndex& /*index*/) {}
    // A cell painted red underneath, with the reason as its tooltip (an entry the line did not take).
    virtual std::optional<QString> cellProblem(const QModelIndex& /*index*/) const { return std::nullopt; }
};

class LineGridDelegate : public QStyledItemDelegate {
public:
    LineGridDelegate(LineGridCells& cells, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    LineGridCells& m_cells;
};

} // namespace kelvora
