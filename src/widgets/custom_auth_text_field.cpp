/*
 * Combines a label, a line edit and an error label that is hidden at first, and keeps the look of
 * the edit in step with its state. That state is the stored error, the focus and whether a
 * password is obscured; validate, toggleObscure and the focus events seen by eventFilter each end
 * in refreshStyle, which sets the eye icon and the outline anew. Typing does not run the
 * validator, and neither does Enter, which only emits submitted: the owner has to call validate.
 */
#include "widgets/custom_auth_text_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/plain_text_labels.h"
#include "widgets/icons/auth_icons.h"
#include "core/theme/css_colors.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

// `settings` is moved into m_settings before the body runs, so the body must read m_settings and
// not the parameter.
CustomAuthTextField::CustomAuthTextField(const QString& name, Settings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    setObjectName(name + QStringLiteral("Field"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_label = new QLabel(literalText(m_settings.label), this);
    m_label->setObjectName(name + QStringLiteral("Label"));
    AppTypography::medium().withSize(13).withColor(AppColors::textSecondary).applyTo(m_label);
    layout->addWidget(m_label);
    layout->addSpacing(6);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name + QStringLiteral("Input"));
    m_edit->setPlaceholderText(m_settings.hint);
    m_edit->setMinimumHeight(44);
    m_edit->setFont(AppTypography::body().font);
    m_label->setBuddy(m_edit);
    m_edit->addAction(authIcon(m_settings.icon, AppColors::textSecondary, 20), QLineEdit::LeadingPosition);
    // The hints steer an input method such as an on-screen keyboard but do not check the text: a
    // letter from a hardware keyboard still gets into a Number field, so real limits belong in the
    // validator.
    switch (m_settings.keyboardType) {
    case KeyboardType::Email:
        m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        break;
    case KeyboardType::Phone:
        m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    case KeyboardType::Number:
        m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case KeyboardType::Text:
        break;
    }
    if (m_settings.isPassword) {
        m_edit->setEchoMode(QLineEdit::Password);
        // setInputMethodHints replaces the whole set, so the hints chosen above are read back and
        // combined with the new ones.
        m_edit->setInputMethodHints(m_edit->inputMethodHints() | Qt::ImhHiddenText | Qt::ImhSensitiveData);
        // The eye is a child of the edit and in no layout; the Resize case in eventFilter gives it
        // its place.
        m_eye = new QToolButton(m_edit);
        m_eye->setObjectName(name + QStringLiteral("Eye"));
        m_eye->setCursor(Qt::PointingHandCursor);
        // Without focus of its own, a click on the eye leaves the focus in the edit and typing can
        // go on.
        m_eye->setFocusPolicy(Qt::NoFocus);
        m_eye->setIconSize(QSize(20, 20));
        m_eye->setAutoRaise(true);
        m_eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        m_eye->setToolTip(QStringLiteral("Show password"));
        connect(m_eye, &QToolButton::clicked, this, &CustomAuthTextField::toggleObscure);
        // Keeps a long password from running under the eye.
        m_edit->setTextMargins(0, 0, 30, 0);
    }
    // Installed before the edit is first laid out, so that the filter sees the resize that places
    // the eye.
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(name + QStringLiteral("Error"));
    AppTypography::regular().withSize(12).withColor(AppColors::error).applyTo(m_errorLabel);
    m_errorLabel->setContentsMargins(12, 4, 0, 0);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);
    layout->addStretch(1);

    refreshStyle();
}

QString CustomAuthTextField::text() const
{
    return m_edit->text();
}

void CustomAuthTextField::setText(const QString& text)
{
    m_edit->setText(text);
}

bool CustomAuthTextField::validate()
{
    // Without a validator every text is accepted. The result depends on whether a message is
    // present, not on its content, so a validator that returns an empty string still makes the
    // field fail.
    m_error = m_settings.validator ? m_settings.validator(m_edit->text()) : std::nullopt;
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    refreshStyle();
    return !m_error;
}

// Connected only to the eye's click, so m_eye exists whenever this runs.
void CustomAuthTextField::toggleObscure()
{
    m_obscure = !m_obscure;
    m_edit->setEchoMode(m_obscure ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setToolTip(m_obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    refreshStyle();
}

bool CustomAuthTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Qt moves the focus before it sends these events, so hasFocus in refreshStyle already
            // gives the new state.
            refreshStyle();
            break;
        case QEvent::Resize:
            // In an edit of 300 by 44 the eye lands at x 264, y 8, centred in height and 8 pixels
            // from the right edge.
            if (m_eye)
                m_eye->setGeometry(m_edit->width() - 36, (m_edit->height() - 28) / 2, 28, 28);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Q_EMIT submitted();
                // Taking the key here keeps it from the edit and from the window around it, so
                // Enter does not also press a dialog's default button.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomAuthTextField::refreshStyle()
{
    if (m_eye)
        m_eye->setIcon(authIcon(m_obscure ? QStringLiteral("eyeOff") : QStringLiteral("eye"), AppColors::textGrey, 20));
    const bool focused = m_edit->hasFocus();
    QColor outline = AppColors::border;
    double width = 1.0;
    // An error outranks the focus for the colour, while the focus still sets the width: a failed
    // field that has the focus is red and thick.
    if (m_error) {
        outline = AppColors::error;
        width = focused ? 1.5 : 1.0;
    } else if (focused) {
        outline = AppColors::primary;
        width = 1.5;
    }
    // A 1.5 outline is drawn as 2 device pixels at 1x, with the padding reduced to keep the text still.
    const int px = width > 1.0 ? 2 : 1;
    // Border and padding add up to 12 in both cases, 1 + 11 or 2 + 10.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: " CSS_WHITE "; color: " CSS_TEXT "; border: %1px solid %2; "
                                         "border-radius: 12px; padding: 0 %3px; }")
                              .arg(px)
                              .arg(outline.name())
                              .arg(12 - px));
}

} // namespace kelvora
