#pragma once

// What the two reconcile pages share: the look of a comparison status (colour, tint, symbol), the
// heading of a section, a count tile, and the signed texts of stock and money differences.

#include "features/challans/logic/reconcile_comparison.h"

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace kelvora::reconcile_view {

inline const QColor kTeal{0x0D, 0x94, 0x88};
inline const QColor kGreen{0x10, 0xB9, 0x81};
inline const QColor kRed{0xEF, 0x44, 0x44};
inline const QColor kAmber{0xD9, 0x77, 0x06};
inline const QColor kGrey{0x6B, 0x72, 0x80};

struct StatusLook {
    QColor colour;
    QColor tint;
    QString symbol;
};
StatusLook statusLook(ComparisonStatus status);

// A section's title, with a small teal icon (a shell icon's name) before it when one is given.
QWidget* heading(const QString& icon, const QString& title, QWidget* parent);
// The count large over its label, in the status colour on its tint; the count's label is named
// "<name>Count" and returned through `count`.
QFrame* countTile(ComparisonStatus status, const QString& name, QLabel** count, QWidget* parent);

// A small grey caption over a value in `font`; the value's label is named `name`.
QWidget* captionedValue(const QString& caption, QLabel** value, const QString& name, const QFont& font, QWidget* parent);

// Units with a sign: "+3", "+0", "-3".
QString signedUnits(int units);
// The signed rupee difference of the single reconcile page: "+₹12.50", "₹-12.50".
QString signedRupees(double amount);

} // namespace kelvora::reconcile_view
