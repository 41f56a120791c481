/*
 * Stacks an optional picture, a title and a message in one column and keeps pointers to the two
 * text labels for later changes. Both setters write the text and its visibility together, so an
 * emptied line gives up its room in the column, and the getters read straight from the labels,
 * which hold the sole copy of the text.
 */
#include "features/hms/widgets/hms_empty_view.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvora {

EmptyView::EmptyView(const QString& icon, const QString& title, const QString& message, const QString& name,
                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(8);
    // This stretch and its twin after the message take equal shares of the spare height, which
    // holds the content in the vertical middle.
    column->addStretch(1);
    if (!icon.isEmpty()) {
        auto* picture = new QLabel(this);
        picture->setPixmap(shellIconPixmap(icon, AppColors::hint, 48));
        picture->setAlignment(Qt::AlignCenter);
        column->addWidget(picture);
    }
    m_title = new QLabel(title, this);
    m_title->setObjectName(name + QStringLiteral("Title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600;").arg(AppColors::textSecondary.name()));
    m_title->setVisible(!title.isEmpty());
    m_message = new QLabel(message, this);
    m_message->setObjectName(name + QStringLiteral("Message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::textGrey.name()));
    m_message->setVisible(!message.isEmpty());
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addStretch(1);
}

void EmptyView::setTitle(const QString& text)
{
    m_title->setText(text);
    m_title->setVisible(!text.isEmpty());
}

void EmptyView::setMessage(const QString& text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

QString EmptyView::title() const { return m_title->text(); }
QString EmptyView::message() const { return m_message->text(); }

} // namespace kelvora
