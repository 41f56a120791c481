#pragma once

// A figure card of the hospital's dashboards: an icon in a round tile tinted with the card's accent, a
// caption, the figure in large type in the accent colour, and an optional grey line under it. A click,
// or Enter or Space while it has the focus, reports `pressed` (a card that selects a tab or a filter).
//
//   auto* card = new KpiCard(QStringLiteral("Sample Pending"), kAmber, QStringLiteral("science"),
//                            QStringLiteral("labKpiPending"), this);
//   card->setSubCaption(QStringLiteral("Awaiting phlebotomy"));
//   card->setValue(12);

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QLayout;

namespace kelvora {

class KpiCard : public QFrame {
    Q_OBJECT
public:
    // `icon` is a shell icon's name; empty for none. The figure is named name + "Value".
    KpiCard(const QString& caption, const QColor& accent, const QString& icon, const QString& name,
            QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setValue(int value);
    QString value() const;
    void setSubCaption(const QString& text);
    QString caption() const;
    void setCaption(const QString& text);
    QString subCaption() const;
    // A chosen card (the filter it sets is in force): tinted with its accent, in a border of it.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // A card narrower than its icon tile and caption need sets the tile aside (a row of five cards in the
    // smallest window): the least width asked is that of the caption alone.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void pressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();

    QColor m_accent;
    bool m_selected = false;
    QLabel* m_tile = nullptr;
    QLayout* m_texts = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_sub = nullptr;
};

} // namespace kelvora
