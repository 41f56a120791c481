/*
 * Chooses where secrets are kept and supplies the in-memory variant. The checks run from cheapest
 * to most costly: the environment override, the reachability test, loading the keychain module,
 * then opening the store. A failure at any of these steps ends in a memory store, so the caller
 * gets a usable object and never null.
 */
#include "services/secret_store.h"

#include "core/module_loader.h"
#include "modules/keychain/keychain_module.h"

#include <QDebug>
#include <QStringList>

namespace kelvora {

std::optional<QString> MemorySecretStore::read(const QString& key) const
{
    // A key stored with an empty value is found and returned as empty text; only an absent key
    // gives nullopt.
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::write(const QString& key, const QString& value)
{
    m_values.insert(key, value);
}

void MemorySecretStore::remove(const QString& key)
{
    m_values.remove(key);
}

bool systemSecretStoreReachable()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#endif
}

std::shared_ptr<SecretStore> openSystemSecretStore(const QString& service, const QStringList& keys)
{
    // Tested first, so a forced memory store neither loads the module nor touches the real
    // credentials.
    if (qEnvironmentVariable("KELVORA_SECRET_STORE") == QLatin1String("memory"))
        return std::make_shared<MemorySecretStore>();
    if (!systemSecretStoreReachable()) {
        qInfo().noquote() << "[Secrets] No credential store on this machine; sign-in is kept for this run only";
        return std::make_shared<MemorySecretStore>();
    }
    // The stored sign-in is read before the first window, so this module is loaded then.
    const auto open = moduleFunction<keychainmodule::Open>(keychainmodule::kModule, keychainmodule::kOpen);
    if (!open) {
        qInfo().noquote() << "[Secrets] Credential store support missing; sign-in is kept for this run only";
        return std::make_shared<MemorySecretStore>();
    }
    std::shared_ptr<SecretStore> store(open(service, keys, 1500));
    // The module signals a store it could not open with null.
    if (!store) {
        qInfo().noquote() << "[Secrets] Credential store not answering; sign-in is kept for this run only";
        return std::make_shared<MemorySecretStore>();
    }
    return store;
}

} // namespace kelvora
