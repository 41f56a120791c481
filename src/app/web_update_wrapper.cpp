/*
 * Chooses the screen on show from three state holders: the server configuration, the restart
 * counter and the web update state. connectHolders ties a change of each to rebuild, which reads
 * all three afresh and replaces the child only when the key made from sign-in and restart differs.
 * The overlay is handled apart from that, so an update notice never rebuilds the screen beneath.
 */
#include "app/web_update_wrapper.h"

#include "providers/app_providers.h"
#include "app/root_screens.h"
#include "app/update_required_overlay.h"
#include "widgets/page_window.h"
#include "providers/api_config_provider.h"

#include <QGridLayout>

namespace kelvora {

WebUpdateWrapper::WebUpdateWrapper(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("webUpdateWrapper"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    connectHolders();
    // A holder discarded by name is created again on the next read: follow the new one.
    connect(&m_container, &ProviderContainer::disposed, this, [this](const QString& name) {
        // Queued, so that the holders are not read, and thereby created again, while the container
        // is still announcing the disposal.
        if (name == apiConfigProvider.name() || name == webUpdateStateProvider.name()
            || name == appRestartProvider.name())
            QMetaObject::invokeMethod(this, [this] {
                connectHolders();
                rebuild();
            }, Qt::QueuedConnection);
    });
    rebuild();
}

void WebUpdateWrapper::connectHolders()
{
    // Old connections go first; a holder that was not replaced would otherwise call rebuild twice
    // for one change.
    for (const auto& connection : m_holderConnections)
        disconnect(connection);
    m_holderConnections.clear();
    for (const StateNotifierBase* holder : std::initializer_list<const StateNotifierBase*>{
             &m_container.read(apiConfigProvider), &m_container.read(webUpdateStateProvider),
             &m_container.read(appRestartProvider)})
        m_holderConnections.push_back(connect(holder, &StateNotifierBase::changed, this, &WebUpdateWrapper::rebuild));
}

void WebUpdateWrapper::rebuild()
{
    const ApiConfig& config = m_container.read(apiConfigProvider).state();
    const int restart = m_container.read(appRestartProvider).state();
    const bool updateRequired = m_container.read(webUpdateStateProvider).state();

    const bool signedIn = config.hasToken();
    // The first sign-in with restart 0 gives the key "1_0". A new token for the same server keeps
    // it, a restart makes it "1_1", and signing out and in again raises the generation to 2.
    if (signedIn && (!m_signedIn || config.baseUrl != m_signedInBaseUrl))
        ++m_signInGeneration;
    m_signedIn = signedIn;
    m_signedInBaseUrl = signedIn ? config.baseUrl : QString();

    const QString key = signedIn ? QStringLiteral("%1_%2").arg(m_signInGeneration).arg(restart) : QString();
    // On the first run while signed out both keys are empty, so the test for a missing child is
    // what creates the sign-in screen.
    if (!m_child || key != m_key) {
        m_key = key;
        if (m_child) {
            // The pages and dialogs over the window belong to the screens going now, whose holders have
            // just been discarded: they go with them.
            PageWindow::endAllOver(window());
            m_child->hide();
            // Deleted later because the change that led here may have started inside this very
            // screen.
            m_child->deleteLater();
        }
        m_child = signedIn ? createAuthenticatedShell(m_container, this) : createAuthScreen(m_container, this);
        static_cast<QGridLayout*>(layout())->addWidget(m_child, 0, 0);
        m_child->show();
    }

    if (updateRequired && !m_overlay) {
        m_overlay = new UpdateRequiredOverlay(this);
        // Sharing cell 0,0 with the child makes the overlay cover it fully.
        static_cast<QGridLayout*>(layout())->addWidget(m_overlay, 0, 0);
    }
    if (m_overlay) {
        m_overlay->setVisible(updateRequired);
        // A child created after the overlay would lie above it, so it is raised on each rebuild.
        m_overlay->raise();
    }
}

} // namespace kelvora
