#pragma once

// What the challan lists and the incoming form share: a summary card of a figure, a label over a value
// painted on a card, the look of a filter chip, and the colours of a reconciliation status.

#include "features/challans/models/challan_models.h"

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QPainter;
class QRect;
class QWidget;

namespace kelvora::challan_list {

// A white card: the label, the figure (made here, in `colour`) and a caption under it.
QFrame* summaryCard(const QString& label, const QString& caption, QLabel** value, const QColor& colour, QWidget* parent);

// A small grey label over a value, elided to the box.
void paintChip(QPainter* p, const QRect& box, const QString& label, const QString& value);

// The colours of a reconciliation status: pending amber, matched green, discrepancy red.
struct StatusColours {
    QColor text, background;
};
StatusColours reconciliationColours(ReconciliationStatus status);

// A chip's style: filled in `colour` when on, white with a grey border when off.
QString chipStyle(bool on, const QColor& colour);

} // namespace kelvora::challan_list
