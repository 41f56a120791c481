/*
 * Builds the widgets the auth pages are put together from, each given an object name for style
 * sheets and lookups. The make functions return ready-styled labels and a link button owned by the
 * parent passed in. MessageBanner and BusyButton hold state: a page feeds them an optional error
 * text and a busy flag, and they turn these into visibility, text and enabled state. BusyButton
 * keeps its label apart from the text on show, because going busy empties that text. Both button
 * classes handle Enter themselves and leave other keys to QPushButton.
 */
#include "screens/auth/auth_form_parts.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"
#include "widgets/icons/auth_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Presses on Enter too: a plain widget's button does not.
class LinkButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Key_Return is the main Enter key and Key_Enter the one on the keypad. The event ends
        // here whether or not the button is enabled, so a parent does not act on the same key
        // press.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (isEnabled())
                animateClick();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

QLabel* makeAuthTitle(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    AppTypography::semiBold().withSize(28).withColor(AppColors::text).applyTo(label);
    return label;
}

QLabel* makeAuthExplanation(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    AppTypography::regular().withSize(14).withColor(AppColors::textGrey).applyTo(label);
    return label;
}

QPushButton* makeAuthLink(const QString& text, const QColor& color, const QString& objectName, QWidget* parent)
{
    auto* button = new LinkButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setFont(AppTypography::semiBold().withSize(13).font);
    // arg() fills both %1 markers with the colour as #rrggbb, so an alpha value in the colour is
    // dropped. The disabled rules are joined on after arg() has run and come last in the sheet.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 4px 6px; }"
                                         "QPushButton:hover { text-decoration: underline; }"
                                         "QPushButton:focus { border: 1px solid %1; border-radius: 6px; }")
                              .arg(color.name())
                          + AppTheme::disabledUnfilledButtonRules());
    return button;
}

MessageBanner::MessageBanner(Kind kind, const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    const bool error = kind == Kind::Error;
    const QColor main = error ? AppColors::red600 : AppColors::emerald600;
    auto* outer = new QVBoxLayout(this);
    // The 16-pixel gap above the box belongs to the banner itself, so it disappears from the
    // page's column together with the hidden banner.
    outer->setContentsMargins(0, 16, 0, 0);
    auto* box = new QFrame(this);
    box->setObjectName(objectName + QStringLiteral("Box"));
    // The #name selector limits the background and border to the box; without it the icon and text
    // labels inside would inherit the frame too.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                           .arg(box->objectName(), error ? QStringLiteral(CSS_RED_50) : QStringLiteral(CSS_EMERALD_50),
                                error ? QStringLiteral(CSS_RED_300) : QStringLiteral(CSS_EMERALD_300)));
    outer->addWidget(box);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    auto* icon = new QLabel(box);
    icon->setPixmap(authIconPixmap(error ? QStringLiteral("error") : QStringLiteral("check"), main, 20));
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_text = new QLabel(box);
    m_text->setObjectName(objectName + QStringLiteral("Text"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppTypography::medium().withSize(13).withColor(main).applyTo(m_text);
    layout->addWidget(m_text, 1);
    // An explicit hide() keeps the banner out of sight when its page is shown; a child that was
    // merely not shown yet would appear with its parent.
    hide();
}

void MessageBanner::setMessage(const std::optional<QString>& message)
{
    // Whether there is a message decides the visibility, not its length: an empty string that is
    // present still shows the banner, while nullopt clears the old text and hides it.
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

QString MessageBanner::message() const
{
    // isHidden() tells of the banner's own hide(), whereas isVisible() would also be false while
    // the page around it is off screen, and a set message would then read as empty.
    return isHidden() ? QString() : m_text->text();
}


BusyButton::BusyButton(const QString& text, const QString& objectName, QWidget* parent)
    : QPushButton(literalText(text), parent), m_label(literalText(text))
{
    setObjectName(objectName);
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    setFont(AppTypography::semiBold().withSize(15).font);
    // The disabled rule repeats the normal background, so the button keeps its colour while
    // setBusy() has it disabled.
    setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 12px; }"
                                 "QPushButton:hover { background: " CSS_PRIMARY_DARK "; }"
                                 "QPushButton:focus { border: 2px solid " CSS_TEAL_900 "; }"
                                 "QPushButton:disabled { background: " CSS_PRIMARY "; }"));
    m_spin = new BusyMark(this, 24, Qt::white, BusyMark::Shape::Arc);
    m_spin->setObjectName(objectName + QStringLiteral("Busy"));
    m_spin->hide();
}

void BusyButton::setBusy(bool busy)
{
    // Pages pass the loading flag on at each state change, so repeated values are common and end
    // here.
    if (busy == m_busy)
        return;
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_spin->setVisible(busy);
}

void BusyButton::setLabel(const QString& label)
{
    // A label set while busy is stored and appears when setBusy(false) puts m_label back.
    m_label = literalText(label);
    if (!m_busy)
        setText(m_label);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // The mark is in no layout and is centred by hand: in a button 400 by 48, a mark of 24 by 24
    // goes to (188, 12). Qt holds resize events back until a widget is shown, so the
    // setFixedHeight() in the constructor does not lead here before m_spin exists.
    m_spin->move((width() - m_spin->width()) / 2, (height() - m_spin->height()) / 2);
}

void BusyButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnabled())
            animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace kelvora
