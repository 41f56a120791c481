#pragma once

#include <QWidget>

namespace kelvora {

// Dims the whole window and asks, in a centred card, for the application to be updated.
class UpdateRequiredOverlay : public QWidget {
    Q_OBJECT
public:
    explicit UpdateRequiredOverlay(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelvora
