#pragma once

// Keeps a view in step with one state holder of a container: calls onChange with the holder's state now
// and after every change, and follows the holder also when it is discarded and made anew (a restart, a
// change of the update channel). Following creates the holder when it does not exist yet.
//
//   HolderFollower::follow(container, storeSettingsProvider, [this](const StoreSettingsState& s) {
//       showLogo(s.settings ? s.settings->storeLogo : std::nullopt);
//   }, this);

#include "core/container/provider_container.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace kelvora {

class HolderFollower : public QObject {
    Q_OBJECT
public:
    // `active`, when given, decides whether a holder made anew is followed at all (a view that is about
    // to go does not want a holder created for it after a sign-out).
    template <class T>
    static HolderFollower* follow(ProviderContainer& container, const Provider<T>& provider,
                                  std::function<void(const typename T::State&)> onChange, QObject* parent,
                                  std::function<bool()> active = {})
    {
        return new HolderFollower(
            container.ownerOf(provider), provider.name(),
            // A tab's scope may go before the view that follows through it: nothing is read from it then.
            [scope = QPointer<ProviderContainer>(&container), &provider]() -> StateNotifierBase* {
                return scope ? &scope->read(provider) : nullptr;
            },
            [onChange = std::move(onChange)](StateNotifierBase& holder) { onChange(static_cast<T&>(holder).state()); },
            std::move(active), parent);
    }

    // The holder followed now; null when there is none (its creator could not make it here).
    StateNotifierBase* holder() const { return m_holder; }

private:
    // owner: the container that holds the holder's instance (and says when it is disposed).
    HolderFollower(ProviderContainer& owner, QString name, std::function<StateNotifierBase*()> read,
                   std::function<void(StateNotifierBase&)> notify, std::function<bool()> active, QObject* parent);
    void attach();

    QString m_name;
    std::function<StateNotifierBase*()> m_read;
    std::function<void(StateNotifierBase&)> m_notify;
    std::function<bool()> m_active;
    QPointer<StateNotifierBase> m_holder;
    QMetaObject::Connection m_connection;
};

} // namespace kelvora
