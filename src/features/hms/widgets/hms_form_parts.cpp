/*
 * Builds the shared look of pages, buttons and fields as style sheets filled from the theme
 * colours, and gives each part an object name taken from its caller. The primary button and
 * SendButton share one style function, so they stay alike in every state. SendButton switches
 * between label and turning mark through setBusy, while LabelledField holds the message that
 * checkRequired writes and clears. The factories return widgets owned by the parent they are
 * given.
 */
#include "features/hms/widgets/hms_form_parts.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/plain_text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The focus ring takes its width from the padding, so that a focused button's label keeps the room its
// size was measured with.
QString primaryStyle(const QColor& colour)
{
    // An invalid colour, which is the header's default argument, stands for the theme's primary
    // colour.
    const QColor base = colour.isValid() ? colour : AppColors::primary;
    // The sums must match on both axes: 9 is 7 plus the 2 pixel ring, and 18 is 16 plus 2. Change
    // a padding and its focused twin together.
    return QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px;"
                                    " padding: 9px 18px; font-weight: 600; }"
                                    "QPushButton:focus { border: 2px solid %2; padding: 7px 16px; }")
               .arg(base.name(), AppColors::primaryDark.name())
        + AppTheme::disabledButtonRules();
}

} // namespace

QPushButton* hmsPrimaryButton(const QString& text, const QString& objectName, QWidget* parent, const QColor& colour)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(objectName);
    b->setStyleSheet(primaryStyle(colour));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

HmsPageFrame hmsPageFrame(QWidget* page)
{
    // A plain QWidget does not fill its own background by default, so the colour set next needs
    // this to show.
    page->setAutoFillBackground(true);
    setBackgroundColour(page, AppColors::pageBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    column->addLayout(header);
    // Both layouts already belong to the page here; the caller fills them but must not delete
    // them.
    return {column, header};
}

QPushButton* hmsSecondaryButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* b = new QPushButton(literalText(text), parent);
    b->setObjectName(objectName);
    // Here the resting border counts too: 1 + 8 equals 2 + 7 vertically and 1 + 16 equals 2 + 15
    // horizontally, so the label does not shift on focus.
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %2; border-radius: 8px;"
                                    " padding: 8px 16px; font-weight: 600; }"
                                    "QPushButton:focus { border: 2px solid %1; padding: 7px 15px; }")
                         .arg(AppColors::primaryDark.name(), AppColors::border.name())
                     + AppTheme::disabledUnfilledButtonRules());
    b->setCursor(Qt::PointingHandCursor);
    // In a dialog Enter confirms whatever has the focus; Space presses this one.
    b->setAutoDefault(false);
    return b;
}

// m_label keeps the text after literalText has treated it, so setBusy can put it back as it is;
// treating it a second time could alter it.
SendButton::SendButton(const QString& text, const QString& objectName, QWidget* parent, const QColor& colour)
    : QPushButton(literalText(text), parent), m_label(literalText(text))
{
    setObjectName(objectName);
    setStyleSheet(primaryStyle(colour));
    setCursor(Qt::PointingHandCursor);
    // The text is emptied while busy, which shrinks the size hint; this floor keeps the button
    // from collapsing around the mark.
    setMinimumWidth(110);
    m_mark = new BusyMark(this, 16, AppColors::textGrey, BusyMark::Shape::Arc);
    m_mark->setObjectName(objectName + QStringLiteral("Busy"));
    m_mark->hide();
}

void SendButton::setBusy(bool busy)
{
    // The icon is saved and restored on a real change of state. A second setBusy(true) would
    // otherwise save the empty icon over the real one, and a repeated setBusy(false) would replace
    // an icon set since.
    if (busy != m_busy) {
        if (busy)
            m_icon = icon();
        setIcon(busy ? QIcon() : m_icon);
    }
    m_busy = busy;
    // Leaving the busy state enables the button whatever it was before, so a caller with another
    // reason to keep it disabled must disable it again afterwards.
    setEnabled(!busy);
    setText(busy ? QString() : m_label);
    m_mark->setVisible(busy);
    if (busy)
        m_mark->raise();
}

void SendButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // The mark is in no layout, so it is centred by hand, also while hidden, to be in place when
    // shown. In a button 110 wide, a mark 16 wide lands at x = 47.
    m_mark->move((width() - m_mark->width()) / 2, (height() - m_mark->height()) / 2);
}

LabelledField::LabelledField(const QString& caption, QWidget* field, QWidget* parent) : QWidget(parent), m_field(field)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(literalText(caption), this);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(AppColors::textSecondary.name()));
    label->setBuddy(field);
    column->addWidget(label);
    // The labelled field becomes the owner, so the field is destroyed with it even if it was
    // created under another parent.
    field->setParent(this);
    column->addWidget(field);
    m_message = new QLabel(this);
    // The field's object name is read once, here, so it must be set before the field is wrapped.
    m_message->setObjectName(field->objectName() + QStringLiteral("Message"));
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::error.name()));
    m_message->hide();
    column->addWidget(m_message);
}

void LabelledField::setMessage(const QString& message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

QString LabelledField::message() const { return m_message->text(); }

bool checkRequired(LabelledField* labelled, const QLineEdit* edit)
{
    // Trimming serves the test alone: a text of blanks fails, and the edit keeps what was typed,
    // outer spaces included.
    const bool ok = !edit->text().trimmed().isEmpty();
    labelled->setMessage(ok ? QString() : QStringLiteral("Required"));
    return ok;
}

QString hmsFieldStyle()
{
    return QStringLiteral("QLineEdit, QComboBox, QPlainTextEdit { border: 1px solid %1; border-radius: 8px; padding: 7px 10px;"
                          " background: white; color: %3; }"
                          "QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus { border: 2px solid %2; }")
        .arg(AppColors::border.name(), AppColors::primary.name(), AppColors::text.name());
}

ConfirmText deleteQuestion(const QString& title, const QString& message, const QString& confirm, const QString& name)
{
    ConfirmText text;
    text.title = title;
    text.message = message;
    text.confirmLabel = confirm;
    text.objectName = name;
    text.confirmStyle = QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 8px 18px;"
                                       " font-weight: 600; }")
                            .arg(AppColors::error.name());
    return text;
}

} // namespace kelvora
