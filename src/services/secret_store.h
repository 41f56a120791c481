#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace kelvora {

// Where secrets (the sign-in tokens) are kept: the OS credential store, or memory for the run.
// Reads are answered from memory at once; writes reach the backing store in the background.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual std::optional<QString> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;

    // Whether values outlive the process.
    virtual bool persistent() const = 0;

    // Waits (bounded) until every write and removal has reached the backing store.
    virtual void flush() {}
};

// Secrets that live only as long as the process: tests, and machines without a credential store.
class MemorySecretStore : public SecretStore {
public:
    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    bool persistent() const override { return false; }

private:
    QHash<QString, QString> m_values;
};

// The credential store of this machine when one is reachable, else a memory store. `keys` are loaded
// before it returns so that reads answer at once. Never falls back to storing secrets in a plain file.
// KELVORA_SECRET_STORE=memory forces the memory store (used by tests that start the client).
std::shared_ptr<SecretStore> openSystemSecretStore(const QString& service, const QStringList& keys);

// Whether a credential store can be asked without risking a long wait: on Linux it sits behind the
// D-Bus session bus, and without one every attempt would only fail slowly.
bool systemSecretStoreReachable();

} // namespace kelvora
