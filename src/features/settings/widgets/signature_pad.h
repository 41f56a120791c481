#pragma once

#include "features/settings/services/signature_renderer.h"

#include <QWidget>

namespace kelvora {

// The drawing pad of the signature card: 300 x 150, white, thin teal border. It paints and extends the
// points list it is given (the card's own list, not a copy).
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    SignaturePad(SignaturePoints& points, QWidget* parent);

Q_SIGNALS:
    // A press on the pad: the signature has changed.
    void drawingStarted();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SignaturePoints& m_points;
    bool m_pressed = false;
};

} // namespace kelvora
