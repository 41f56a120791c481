/*
 * Builds and styles small widgets for the reconcile pages: a progress bar, a re-upload button and
 * a spinner laid over a button. The bar counts in thousandths because QProgressBar holds whole
 * numbers only. The spinner starts hidden, and showing it is left to the caller.
 */
#include "features/challans/screens/comparison_cards.h"

#include "features/challans/widgets/reconcile_parts.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/app_colors.h"
#include "core/theme/css_colors.h"

#include <QProgressBar>

#include <cmath>

namespace kelvora::reconcile_view {

QProgressBar* scanProgressBar(const QString& name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    return bar;
}

void setScanProgress(QProgressBar* bar, double progress)
{
    // Rounded, not cut: 0.4567 gives 456.7 and so 457 of 1000.
    bar->setValue(int(std::lround(progress * 1000)));
}

void colourProgress(QProgressBar* bar, const QColor& colour)
{
    // Each call replaces the bar's whole style sheet, so the track is written again along with the
    // new chunk colour.
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: " CSS_BORDER "; border: none; border-radius: 3px; }"
                                      "QProgressBar::chunk { background: %1; border-radius: 3px; }")
                           .arg(colour.name()));
}

QPushButton* makeReuploadButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(shellIcon(QStringLiteral("refresh"), kTeal, 16), QStringLiteral("Re-upload"), parent);
    button->setObjectName(name);
    return button;
}

BusyMark* buttonSpinner(QPushButton* button, QPoint at)
{
    auto* spinner = new BusyMark(button, 14, AppColors::textGrey, BusyMark::Shape::Arc);
    spinner->move(at);
    spinner->hide();
    return spinner;
}

} // namespace kelvora::reconcile_view
