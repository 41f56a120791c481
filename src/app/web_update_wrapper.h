#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace kelvora {

class ProviderContainer;
class UpdateRequiredOverlay;

// Shows the sign-in screen while there is no access token and the signed-in shell otherwise, with the
// "Update Required" overlay above either while the web update state is set.
//
// The shell is kept across token changes: a silent token refresh replaces the token but must not throw
// away the open tabs. It is built anew only for a new sign-in (a token after none, or another server)
// and for each restart from the title bar; `shellKey()` names the shell on show.
class WebUpdateWrapper : public QWidget {
    Q_OBJECT
public:
    explicit WebUpdateWrapper(ProviderContainer& container, QWidget* parent = nullptr);

    QWidget* currentChild() const { return m_child; }
    // "<sign-in generation>_<restart counter>" while signed in, empty while signed out.
    QString shellKey() const { return m_key; }

private:
    void connectHolders();
    void rebuild();

    ProviderContainer& m_container;
    std::vector<QMetaObject::Connection> m_holderConnections;
    QPointer<QWidget> m_child;
    UpdateRequiredOverlay* m_overlay = nullptr;
    QString m_key;
    bool m_signedIn = false;
    QString m_signedInBaseUrl;
    int m_signInGeneration = 0;
};

} // namespace kelvora
