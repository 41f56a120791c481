#pragma once

// A drop-down list that floats over a page under one of its fields: rows of a bold title (with an
// optional tag at its right) over a grey detail text, a fixed row height, and a scroll to a row that
// eases in and out. It shows no selection of its own; the keys of the field decide what is selected.
// The rows are a model painted by a delegate, so a long list of hits costs no widgets.

#include "widgets/card_list_view.h"

#include <QColor>

namespace kelvora {

class FloatingResultsList : public CardListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;
    static constexpr int kMessageHeight = 48;

    // How the tag at the right of a title is drawn: its text colour, on a rounded ground when `ground`
    // is given.
    struct TagLook {
        QColor text;
        QColor ground;     // none when invalid
        bool bold = false;
        int pixelSize = 0; // 0: the title's size
    };

    struct Row {
        QString title;
        QString tag; // at the right of the title; empty for none
        TagLook tagLook;
        QString details; // may hold line breaks
    };

    FloatingResultsList(const QString& objectName, QWidget* page);
    ~FloatingResultsList() override;

    void setRows(const QList<Row>& rows);
    // One grey line instead of rows ("No results").
    void setMessage(const QString& text);
    // Under field (4 pixels below its lower left corner), as wide as the page less 76 pixels, at most
    // maxHeight high.
    void place(QWidget* field, int maxHeight);
    // Scrolls so that row index is at the top (offset index × row height), in 100 ms.
    void scrollToRow(int index);
    // Jumps (no easing) so that row index lies inside a window `visibleHeight` tall: to its top when it
    // is above the window, so that it ends at the window's bottom when it is below.
    void keepRowInView(int index, int visibleHeight);
    // Tints one row (the one the keys chose); -1 for none.
    void setHighlightedRow(int index);
    // The height the rows take, at most maxHeight.
    int contentHeight(int maxHeight) const;
    // The text of a row as shown: title, tag and details.
    QString rowText(int index) const;

Q_SIGNALS:
    void rowClicked(int index);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int) const override { return false; }
    void setSpinnerAngle(int) override {}

private:
    class Model;
    class Delegate;
    Model* m_model;
};

} // namespace kelvora
