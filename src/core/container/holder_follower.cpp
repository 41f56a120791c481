/*
 * Follows one state holder through its replacements: attach reads the holder, connects to its
 * changes and reports its state at once. When the owner announces a disposal under the followed
 * name, attach runs again on a later turn of the event loop.
 */
#include "core/container/holder_follower.h"

#include <QTimer>

#include <stdexcept>

namespace kelvora {

HolderFollower::HolderFollower(ProviderContainer& owner, QString name, std::function<StateNotifierBase*()> read,
                               std::function<void(StateNotifierBase&)> notify, std::function<bool()> active,
                               QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_read(std::move(read)),
      m_notify(std::move(notify)), m_active(std::move(active))
{
    connect(&owner, &ProviderContainer::disposed, this, [this](const QString& disposed) {
        if (disposed != m_name)
            return;
        // Read the renewed holder once the disposal is over.
        QTimer::singleShot(0, this, [this] {
            // Asked only now, after the delay, because reading would create a new holder for a
            // view that may no longer want one.
            if (!m_active || m_active())
                attach();
        });
    });
    attach();
}

void HolderFollower::attach()
{
    StateNotifierBase* holder = nullptr;
    try {
        holder = m_read();
    } catch (const std::logic_error&) {
        // A container without what the holder needs (a bare test container): nothing to follow.
        return;
    }
    // The same holder again must not be connected or reported twice. m_holder turns null when its
    // holder is destroyed, so a new one at the same address still counts as new.
    if (!holder || holder == m_holder)
        return;
    disconnect(m_connection);
    m_holder = holder;
    m_connection = connect(holder, &StateNotifierBase::changed, this, [this] {
        if (m_holder)
            m_notify(*m_holder);
    });
    m_notify(*holder);
}

} // namespace kelvora
