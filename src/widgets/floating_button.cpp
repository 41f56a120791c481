/*
 * Styles a push button as a pill or a circle and keeps it in its parent's lower right corner. The
 * constructor fixes the look and size, then watches the parent's events; resizes, new siblings,
 * new margins and being shown all lead to place, which moves the button and raises it.
 */
#include "widgets/floating_button.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>

namespace kelvora {

namespace {

constexpr int kRoundSize = 56;
constexpr int kPillHeight = 44;

QString look(int radius, const QString& padding)
{
    // The border has the ground's colour, so focus only recolours it and the button keeps its
    // size. A radius of half the height (28 for 56) rounds the ends fully.
    return QStringLiteral("QPushButton { background: %1; color: white; border: 2px solid %1; border-radius: %2px;"
                          " padding: %3; font-weight: 600; }"
                          " QPushButton:hover, QPushButton:pressed { background: %4; border-color: %4; }"
                          " QPushButton:focus { border-color: %5; }")
        .arg(AppColors::primary.name())
        .arg(radius)
        .arg(padding, AppColors::primaryDark.name(), AppColors::text.name());
}

} // namespace

FloatingButton::FloatingButton(const QString& icon, const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setIcon(shellIcon(icon, Qt::white, text.isEmpty() ? 24 : 18));
    setIconSize(text.isEmpty() ? QSize(24, 24) : QSize(18, 18));
    setCursor(Qt::PointingHandCursor);
    // Otherwise Enter in a dialog could press it.
    setAutoDefault(false);
    if (text.isEmpty()) {
        setFixedSize(kRoundSize, kRoundSize);
        setStyleSheet(look(kRoundSize / 2, QStringLiteral("0")));
    } else {
        setFixedHeight(kPillHeight);
        setStyleSheet(look(kPillHeight / 2, QStringLiteral("0 20px 0 16px")));
    }
    // A soft shadow sets it apart from the content it floats over.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);
    // The parent must not be null; the button is placed by its size.
    parent->installEventFilter(this);
    // The size has to be settled first, as place subtracts it.
    adjustSize();
    place();
}

FloatingButton* FloatingButton::round(const QString& icon, const QString& toolTip, QWidget* parent)
{
    auto* button = new FloatingButton(icon, QString(), parent);
    button->setToolTip(toolTip);
    return button;
}

void FloatingButton::setMargins(int right, int bottom)
{
    m_right = right;
    m_bottom = bottom;
    place();
}

bool FloatingButton::eventFilter(QObject* watched, QEvent* event)
{
    // A child added later would lie above the button, so it is raised again.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QPushButton::eventFilter(watched, event);
}

void FloatingButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    place();
}

void FloatingButton::place()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // In a parent of 800 by 600, a round button with margins of 32 goes to 712, 512.
    move(parent->width() - width() - m_right, parent->height() - height() - m_bottom);
    raise();
}

} // namespace kelvora
