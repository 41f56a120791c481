#pragma once

// A label that, when given a line count, wraps its text into at most that many lines and cuts the last
// one with an ellipsis; without one it is a plain label. Cut, it shows its whole text as its tooltip.
//
// A name from data (a patient, a doctor, a customer, a medicine) never sets the width of what shows it:
// a card's or a row's name is a `nameLabel`, a drop-down of names goes through `fitNamesToBox`. A word
// without a space (300 letters of a first name) would otherwise be the minimum width of its card, its
// row or its drop-down, and push what sits beside it out of sight.

#include <QLabel>

class QComboBox;

namespace kelvora {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // 0: a plain label.
    void setMaxLines(int lines);
    int maxLines() const { return m_lines; }
    // The lines drawn at width w.
    QStringList layoutLines(int w) const;

    // Whether the text at width w is cut (its last line ends in an ellipsis).
    bool isCut(int w) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int m_lines = 0;
};

// A label of a name from data: wrapped anywhere into at most `lines` lines, the last cut with "…", its
// whole text in the tooltip when cut; it takes the width its place gives it, asking for at most 40
// characters' width and needing next to none.
ElidedLabel* nameLabel(const QString& text, QWidget* parent, int lines = 1);

// A drop-down of names from data: as wide as its place gives it (it asks for room for `shownChars`
// characters, never for its longest entry), the chosen entry cut with "…" in its box, its pop-up no
// wider than the box or 360 pixels, whichever is more, and never past the window; every entry, and the
// box, show the whole name as their tooltip.
void fitNamesToBox(QComboBox* box, int shownChars = 16);

} // namespace kelvora
