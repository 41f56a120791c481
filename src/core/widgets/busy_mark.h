#pragma once

// The mark of work under way: a small spinning arc. Made inside a line field it sits at the field's
// right end and keeps its place when the field is resized.

#include "core/theme/app_colors.h"

#include <QColor>
#include <QWidget>

class QLineEdit;
class QVariantAnimation;

namespace kelvora {

class BusyMark : public QWidget {
    Q_OBJECT
public:
    // Ring: a faint full circle under a short turning arc (in fields and lists). Arc: a long arc alone,
    // for a mark drawn over a coloured button.
    enum class Shape { Ring, Arc };

    explicit BusyMark(QWidget* parent = nullptr, int size = 16, QColor colour = AppColors::primary,
                      Shape shape = Shape::Ring);
    // A mark at the right end of field, named after it (field name + "Busy"); hidden at first.
    static BusyMark* inside(QLineEdit* field);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QColor m_colour;
    Shape m_shape;
    QVariantAnimation* m_spin = nullptr;
};

} // namespace kelvora
