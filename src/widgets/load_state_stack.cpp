/*
 * Switches a screen's body between a loading page and an error page, both built in the
 * constructor, and a content page handed in later through setContent. The stack's current widget
 * is the only record of the state, and page() reads it back. Until content is set, showContent
 * leaves the current page as it is.
 */
#include "widgets/load_state_stack.h"

#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"
#include "core/theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

LoadStateStack::LoadStateStack(const QString& name, QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(name + QStringLiteral("Body"));
    m_loading = new QWidget(this);
    (new QVBoxLayout(m_loading))->addWidget(new BusyMark(m_loading, 32), 0, Qt::AlignCenter);
    // The first widget added to a stack becomes current, so a new stack starts out loading.
    addWidget(m_loading);

    m_errorPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_errorPage);
    column->addStretch(1);
    m_error = new QLabel(m_errorPage);
    m_error->setObjectName(name + QStringLiteral("Error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(AppColors::error.name()));
    column->addWidget(m_error);
    m_retry = new QPushButton(QStringLiteral("Retry"), m_errorPage);
    m_retry->setObjectName(name + QStringLiteral("Retry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                          " padding: 8px 20px; font-weight: 600; }"
                                          "QPushButton:focus { border: 2px solid %2; }")
                               .arg(AppColors::primary.name(), AppColors::primaryDark.name())
                           + AppTheme::disabledButtonRules());
    // Stays hidden until setRetry supplies something to run.
    m_retry->hide();
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    addWidget(m_errorPage);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
}

void LoadStateStack::setContent(QWidget* content)
{
    // removeWidget takes the page out of the stack without deleting it, and deleteLater lets a
    // page be replaced from within its own signal. Replacing the page while it shows moves the
    // stack to another one, and addWidget does not switch back, so showContent has to follow.
    if (m_content) {
        removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    addWidget(m_content);
}

void LoadStateStack::setRetry(std::function<void()> retry)
{
    m_onRetry = std::move(retry);
    // An empty function hides the button again.
    m_retry->setVisible(bool(m_onRetry));
}

void LoadStateStack::showLoading() { setCurrentWidget(m_loading); }

void LoadStateStack::showError(const QString& text)
{
    m_error->setText(text);
    setCurrentWidget(m_errorPage);
}

void LoadStateStack::showContent()
{
    if (m_content)
        setCurrentWidget(m_content);
}

LoadStateStack::Page LoadStateStack::page() const
{
    if (currentWidget() == m_loading)
        return Page::Loading;
    if (currentWidget() == m_errorPage)
        return Page::Error;
    // Before setContent the stack holds just the two pages above, so this answer implies that
    // content exists.
    return Page::Content;
}

} // namespace kelvora
