#pragma once

// A status as a small rounded tag: the text in its colour on a faint tint of it. The same tag that the
// painted cards draw (paintCardBadge), as a widget for screens made of widgets; a delegate paints it
// with paintCardBadge itself. It keeps its width unless its size policy is changed; made narrower, its
// text ends in "…" and the whole text is its tooltip.
//
//   auto* pill = new StatusPill(QStringLiteral("Sample Pending"), kAmber, this);

#include <QColor>
#include <QString>
#include <QWidget>

namespace kelvora {

class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(const QString& text, const QColor& colour, QWidget* parent = nullptr);

    void set(const QString& text, const QColor& colour);
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    QColor m_colour;
};

} // namespace kelvora
