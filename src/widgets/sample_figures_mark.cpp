/*
 * Makes the tag as a label owned by the parent, leaving its placing to the caller.
 */
#include "widgets/sample_figures_mark.h"

#include "core/theme/css_colors.h"

#include <QLabel>

namespace kelvora {

QLabel* sampleFiguresMark(QWidget* parent)
{
    auto* mark = new QLabel(QStringLiteral("Sample figures"), parent);
    mark->setObjectName(QStringLiteral("sampleFigures"));
    mark->setToolTip(QStringLiteral("These figures are fixed examples, not taken from your books."));
    // The colour names stand between adjacent literals, so they must be macros for string
    // literals, not QColor values.
    mark->setStyleSheet(QStringLiteral("QLabel { color: " CSS_AMBER_800 "; background: " CSS_AMBER_100 "; border-radius: 10px;"
                                       " padding: 2px 10px; font-size: 12px; font-weight: 600; }"));
    return mark;
}

} // namespace kelvora
