#pragma once

// A label that, when given a line count, wraps its text into at most that many lines and cuts the last
// one with an ellipsis; without one it is a plain label.

#include <QLabel>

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

    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lines = 0;
};

} // namespace kelvora
