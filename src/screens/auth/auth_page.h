#pragma once

#include "providers/auth_provider.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kelvora {

class BusyButton;
class MessageBanner;

// What the four sign-in pages have in common: they follow AuthState (error banner, busy main button)
// and are laid out top to bottom in one column.
class AuthPage : public QWidget {
    Q_OBJECT
public:
    AuthPage(AuthNotifier& auth, const QString& objectName, QWidget* parent = nullptr);

    // Shows the state as it is now; for a page built after the state last changed.
    void showCurrentState() { refresh(); }

protected:
    // Redraws what follows the state; pages extend it.
    virtual void refresh();

    AuthNotifier* auth() const { return m_auth.data(); }
    QVBoxLayout* column() const { return m_column; }
    MessageBanner* errorBanner() const { return m_error; }
    BusyButton* mainButton() const { return m_button; }

    // Adds the error banner (hidden while there is no error) at the current end of the column.
    void addErrorBanner(const QString& objectName);
    BusyButton* addMainButton(const QString& text, const QString& objectName);

private:
    QPointer<AuthNotifier> m_auth;
    QVBoxLayout* m_column = nullptr;
    MessageBanner* m_error = nullptr;
    BusyButton* m_button = nullptr;
};

} // namespace kelvora
