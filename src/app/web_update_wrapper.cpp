#include "app/web_update_wrapper.h"

#include "providers/app_providers.h"
#include "app/root_screens.h"
#include "app/update_required_overlay.h"
#include "providers/api_config_provider.h"

#include <QGridLayout>

namespace kelvora {

WebUpdateWrapper::WebUpdateWrapper(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("webUpdateWrapper"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    connectHolders();
    // A holder discarded by name is created again on the next read: follow the new one.
    connect(&container_, &ProviderContainer::disposed, this, [this](const QString& name) {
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
    for (const auto& connection : holderConnections_)
        disconnect(connection);
    holderConnections_.clear();
    for (const StateNotifierBase* holder : std::initializer_list<const StateNotifierBase*>{
             &container_.read(apiConfigProvider), &container_.read(webUpdateStateProvider),
             &container_.read(appRestartProvider)})
        holderConnections_.push_back(connect(holder, &StateNotifierBase::changed, this, &WebUpdateWrapper::rebuild));
}

void WebUpdateWrapper::rebuild()
{
    const ApiConfig& config = container_.read(apiConfigProvider).state();
    const int restart = container_.read(appRestartProvider).state();
    const bool updateRequired = container_.read(webUpdateStateProvider).state();

    const bool signedIn = config.hasToken();
    if (signedIn && (!signedIn_ || config.baseUrl != signedInBaseUrl_))
        ++signInGeneration_;
    signedIn_ = signedIn;
    signedInBaseUrl_ = signedIn ? config.baseUrl : QString();

    const QString key = signedIn ? QStringLiteral("%1_%2").arg(signInGeneration_).arg(restart) : QString();
    if (!child_ || key != key_) {
        key_ = key;
        if (child_) {
            child_->hide();
            child_->deleteLater();
        }
        child_ = signedIn ? createAuthenticatedShell(container_, this) : createAuthScreen(container_, this);
        static_cast<QGridLayout*>(layout())->addWidget(child_, 0, 0);
        child_->show();
    }

    if (updateRequired && !overlay_) {
        overlay_ = new UpdateRequiredOverlay(this);
        static_cast<QGridLayout*>(layout())->addWidget(overlay_, 0, 0);
    }
    if (overlay_) {
        overlay_->setVisible(updateRequired);
        overlay_->raise();
    }
}

} // namespace kelvora
