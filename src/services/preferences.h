#pragma once

#include "services/secret_store.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace kelvora {

// The key-value preferences kept on this machine: an INI file in the application's config folder, with
// an in-memory copy shared by every Preferences object of the process that names the same file. A write
// updates the copy and reaches the file before the call returns.
//
// The sign-in tokens are secrets: their keys are answered by the secret store and never written to the
// file; tokens an earlier version left in the file are moved to the secret store when it is opened.
class Preferences {
public:
    Preferences(QString filePath, std::shared_ptr<SecretStore> secrets);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The preferences of this user on this machine, with the system's credential store for the secrets.
    static std::unique_ptr<Preferences> open();
    static QString defaultFilePath();
    // The keys that go to the secret store.
    static const QStringList& secretKeys();

    const QString& filePath() const { return m_filePath; }
    const std::shared_ptr<SecretStore>& secrets() const { return m_secrets; }

    bool containsKey(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    // Each returns false when the file could not be written (the in-memory copy has the value anyway).
    bool setString(const QString& key, const QString& value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setBool(const QString& key, bool value);
    bool setStringList(const QString& key, const QStringList& value);
    bool remove(const QString& key);
    // Several values or removals with one write of the file.
    bool setStrings(const QList<std::pair<QString, QString>>& values);
    bool removeKeys(const QStringList& keys);

    // Reads the integer under `key` (`absentValue` when absent) and stores it plus one, as one step that
    // no other process on this file can interleave with; the new value is on disk before it returns.
    // Returns the value read.
    qint64 fetchAndIncrement(const QString& key, qint64 absentValue);

private:
    void moveSecretsOutOfTheFile();
    bool isSecret(const QString& key) const;
    std::optional<QString> stored(const QString& key) const;
    bool store(const QString& key, const QString& text);
    void storeInMemory(const QString& key, const QString& text);
    void removeInMemory(const QString& key);
    bool syncToDisk();
    std::optional<qint64> readIntFromDisk(const QString& key) const;

    QString m_filePath;
    std::shared_ptr<SecretStore> m_secrets;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace kelvora
