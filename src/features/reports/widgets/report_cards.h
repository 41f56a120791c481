#pragma once

// The reports page's painted parts: each is one widget that draws its figures, and takes new figures
// through a setter that repaints it, so a new load changes the page without making widgets again. Also
// the painting helpers they share.

#include "features/reports/models/report_records.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace kelvora::reports {

// `colour` at `alpha` (0..1).
QColor tinted(const QColor& colour, qreal alpha);
// A rounded square of a faint tint of `colour` with `icon` in the middle.
void paintIconTile(QPainter& p, const QRectF& box, const QPixmap& icon, const QColor& colour, qreal alpha = 0.12);
// A thin bar with round ends filled to `share` (0..1) in `colour` on light grey.
void paintShareBar(QPainter& p, const QRectF& box, double share, const QColor& colour);
// `text` in `box`, cut with "…" when it does not fit.
void paintElided(QPainter& p, const QRectF& box, const QString& text, Qt::Alignment align);

// One figure: an icon tile, a small grey title, the figure large in the accent colour and a line under
// it. Plain cards are white with a grey border; tinted ones take a faint tint of the accent.
class FigureCard : public QWidget {
    Q_OBJECT
public:
    FigureCard(QString icon, QString title, bool tinted, QWidget* parent = nullptr);
    void setFigure(const QString& value, const QString& subtitle, const QColor& accent);

    const QString& value() const { return m_value; }
    const QString& subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_title;
    bool m_tinted;
    QString m_value;
    QString m_subtitle;
    QColor m_accent;
    QPixmap m_pixmap;
};

// Today's payments by method: the total, then Cash, UPI and Card with their shares; "No payment data
// yet" when there were none.
class PaymentSplit : public QWidget {
    Q_OBJECT
public:
    explicit PaymentSplit(QWidget* parent = nullptr);
    void setCounts(qint64 cash, qint64 upi, qint64 card);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_counts[3] = {0, 0, 0};
    QPixmap m_icons[3];
    QPixmap m_empty;
};

// The best sellers: up to eight rows of rank badge, name, quantity, a bar of the revenue and the revenue.
class TopSellerList : public QWidget {
    Q_OBJECT
public:
    explicit TopSellerList(QWidget* parent = nullptr);
    void setItems(std::vector<TopMedicineItem> items);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TopMedicineItem> m_items; // the first eight
    double m_scale = 0;                   // over all of them, not only those shown
};

} // namespace kelvora::reports
