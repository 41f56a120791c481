/*
 * Builds white outlined cards and styled labels, and turns a left click, Enter or Space on a
 * focusable card into one signal.
 */
#include "features/accounting/widgets/books_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/css_colors.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace kelvora {


namespace {

QString outline(const QString& name)
{
    return QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 8px; }")
        .arg(name, AppColors::border.name());
}

} // namespace

PressableCard::PressableCard(const QString& name, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    // The :focus rule is more specific than the plain outline, so it replaces the border while the
    // card has the focus.
    setStyleSheet(outline(name) + QStringLiteral(" #%1:focus { border: 2px solid %2; }").arg(name, AppColors::primary.name()));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PressableCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A press dragged off the card and released outside it does nothing, as with a push button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT pressed();
}

void PressableCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // The key ends here; passed to the base class, it would go on to the parent widget.
        Q_EMIT pressed();
        return;
    }
    QFrame::keyPressEvent(event);
}

QFrame* booksCard(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setStyleSheet(outline(name));
    return card;
}

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    style.applyTo(label);
    return label;
}

} // namespace kelvora
