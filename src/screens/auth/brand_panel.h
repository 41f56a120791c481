#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

namespace kelvora {

// The left part of the sign-in card: a dark-teal gradient with its decoration, the logo, the product
// pill, the headline and the tagline. Nothing in it reacts to anything.
class BrandPanel : public QWidget {
    Q_OBJECT
public:
    explicit BrandPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_meshTile; // one cell of the mesh of dots
    // The floating icons, drawn once off the UI thread while the screen is built, in the order of
    // their places.
    QFuture<QList<QImage>> m_icons;
    qreal m_iconRatio = 0;
};

} // namespace kelvora
