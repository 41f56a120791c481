#pragma once

// Four figure cards: in one row when the widget is at least `breakpoint` pixels wide, else in two rows
// of two (the first two, then the last two). `wideChanged` tells when the layout turns, for cards that
// show more in the wide row.

#include <QWidget>

#include <vector>

class QGridLayout;

namespace kelvora {

class FigureRow : public QWidget {
    Q_OBJECT
public:
    FigureRow(int breakpoint, int spacing, QWidget* parent = nullptr);

    void add(QWidget* card);
    bool isWide() const { return m_wide; }
    // As narrow as two cards side by side, whatever the layout now: the row may always turn.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void wideChanged(bool wide);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);

    int m_breakpoint;
    bool m_wide = false;
    bool m_arranged = false;
    QGridLayout* m_grid = nullptr;
    std::vector<QWidget*> m_cards;
};

} // namespace kelvora
