/*
 * Keeps a sign-in form in step with the auth notifier: its changed signal runs refresh(), a
 * subclass's override included, which hands the error to the banner and the loading flag to the
 * main button. Both are optional and followed once added. Connecting draws nothing by itself.
 */
#include "screens/auth/auth_page.h"

#include "screens/auth/auth_form_parts.h"

#include <QVBoxLayout>

namespace kelvora {

AuthPage::AuthPage(AuthNotifier& auth, const QString& objectName, QWidget* parent) : QWidget(parent), m_auth(&auth)
{
    setObjectName(objectName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    m_column = new QVBoxLayout;
    m_column->setSpacing(0);
    outer->addLayout(m_column);
    outer->addStretch(1);
    connect(&auth, &StateNotifierBase::changed, this, &AuthPage::refresh);
}

void AuthPage::addErrorBanner(const QString& objectName)
{
    m_error = new MessageBanner(MessageBanner::Kind::Error, objectName, this);
    m_column->addWidget(m_error);
}

BusyButton* AuthPage::addMainButton(const QString& text, const QString& objectName)
{
    m_button = new BusyButton(text, objectName, this);
    m_column->addWidget(m_button);
    return m_button;
}

void AuthPage::refresh()
{
    // The QPointer turns null when the notifier is destroyed; the page then keeps its last look.
    if (!m_auth)
        return;
    const AuthState& state = m_auth->state();
    if (m_error) {
        m_error->setMessage(state.error);
    }
    if (m_button)
        m_button->setBusy(state.isLoading);
}

} // namespace kelvora
