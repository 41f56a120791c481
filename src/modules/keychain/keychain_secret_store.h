#pragma once

#include "services/secret_store.h"

#include <QObject>
#include <QPointer>

namespace kelvora {

// Secrets in the OS credential store through QtKeychain (the keychain module), with an in-memory copy that answers reads.
// Writes and removals are queued to the credential store in order; a failure there is logged (never the
// value) and the in-memory copy stays for the run.
class KeychainSecretStore : public QObject, public SecretStore {
    Q_OBJECT
public:
    explicit KeychainSecretStore(QString service);

    // Reads `keys` from the credential store, waiting at most `timeoutMs`. False when the store did not
    // answer or answered with anything but values and "not found".
    bool load(const QStringList& keys, int timeoutMs);

    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    bool persistent() const override { return true; }
    void flush() override;

private:
    void track(QObject* job);

    QString m_service;
    QHash<QString, QString> m_values;
    int m_pending = 0;
};

} // namespace kelvora
