#include "services/preferences.h"

#include "core/json_parse.h"
#include "core/json_readers.h"
#include "core/private_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace kelvora {
namespace {

const QString kSecretService = QStringLiteral("Kelvora");

} // namespace

Preferences::Preferences(QString filePath, std::shared_ptr<SecretStore> secrets)
    : m_filePath(std::move(filePath)), m_secrets(std::move(secrets))
{
    if (!m_secrets)
        m_secrets = std::make_shared<MemorySecretStore>();
    // Made private before the first write: the file is rewritten by replacement, which keeps its mode.
    makePrivateFile(m_filePath);
    m_settings = std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
    m_settings->setFallbacksEnabled(false);
    moveSecretsOutOfTheFile();
}

void Preferences::moveSecretsOutOfTheFile()
{
    // An earlier version kept the sign-in tokens in this file: they go to the secret store (unless it
    // already holds a newer one) and leave the file.
    bool moved = false;
    for (const QString& key : secretKeys()) {
        const QVariant old = m_settings->value(key);
        if (!old.isValid())
            continue;
        if (!m_secrets->read(key))
            m_secrets->write(key, old.toString());
        m_settings->remove(key);
        moved = true;
    }
    if (moved)
        syncToDisk();
}

Preferences::~Preferences() = default;

std::unique_ptr<Preferences> Preferences::open()
{
    return std::make_unique<Preferences>(defaultFilePath(), openSystemSecretStore(kSecretService, secretKeys()));
}

QString Preferences::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

const QStringList& Preferences::secretKeys()
{
    static const QStringList keys{QStringLiteral("session_access_token"), QStringLiteral("session_refresh_token")};
    return keys;
}

bool Preferences::isSecret(const QString& key) const
{
    return secretKeys().contains(key);
}

std::optional<QString> Preferences::stored(const QString& key) const
{
    if (isSecret(key))
        return m_secrets->read(key);
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool Preferences::containsKey(const QString& key) const
{
    return stored(key).has_value();
}

std::optional<QString> Preferences::getString(const QString& key) const
{
    return stored(key);
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    const auto text = stored(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    const auto text = stored(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double v = text->toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    const auto text = stored(key);
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    const auto text = stored(key);
    if (!text)
        return std::nullopt;
    const json doc = parseJson(*text).value;
    if (!doc.is_array())
        return std::nullopt;
    QStringList list;
    for (const json& item : doc) {
        if (!item.is_string())
            return std::nullopt;
        list << QString::fromStdString(item.get<std::string>());
    }
    return list;
}

void Preferences::storeInMemory(const QString& key, const QString& text)
{
    if (isSecret(key))
        m_secrets->write(key, text);
    else
        m_settings->setValue(key, text);
}

void Preferences::removeInMemory(const QString& key)
{
    if (isSecret(key))
        m_secrets->remove(key);
    else
        m_settings->remove(key);
}

bool Preferences::store(const QString& key, const QString& text)
{
    storeInMemory(key, text);
    return isSecret(key) || syncToDisk();
}

bool Preferences::setStrings(const QList<std::pair<QString, QString>>& values)
{
    for (const auto& [key, value] : values)
        storeInMemory(key, value);
    return syncToDisk();
}

bool Preferences::removeKeys(const QStringList& keys)
{
    for (const auto& key : keys)
        removeInMemory(key);
    return syncToDisk();
}

bool Preferences::setString(const QString& key, const QString& value)
{
    return store(key, value);
}

bool Preferences::setInt(const QString& key, qint64 value)
{
    return store(key, QString::number(value));
}

bool Preferences::setDouble(const QString& key, double value)
{
    return store(key, QString::number(value, 'g', 17));
}

bool Preferences::setBool(const QString& key, bool value)
{
    return store(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool Preferences::setStringList(const QString& key, const QStringList& value)
{
    return store(key, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact)));
}

bool Preferences::remove(const QString& key)
{
    removeInMemory(key);
    return isSecret(key) || syncToDisk();
}

bool Preferences::syncToDisk()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qWarning().noquote() << "[Preferences] Could not write" << m_filePath;
        return false;
    }
    return true;
}

std::optional<qint64> Preferences::readIntFromDisk(const QString& key) const
{
    // QSettings may answer from its copy when the file looks unchanged (same size and a modification
    // time of coarse granularity), so the counter is read from the file itself. Values we write are
    // plain "key=digits" lines of the [General] section.
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool general = true;
    const QByteArray prefix = key.toUtf8() + '=';
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            general = line == "[General]";
            continue;
        }
        if (general && line.startsWith(prefix)) {
            bool ok = false;
            const qint64 value = line.mid(prefix.size()).trimmed().toLongLong(&ok);
            return ok ? std::optional<qint64>(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

qint64 Preferences::fetchAndIncrement(const QString& key, qint64 absentValue)
{
    // Not QSettings' own "<file>.lock", which it takes inside sync().
    QLockFile lock(m_filePath + QStringLiteral(".counter.lock"));
    // Wait for the other process however long it takes: a number handed out without the lock can be
    // handed out twice. Poll briefly, since QLockFile's own back-off grows to seconds between tries and
    // starves a waiter while the other process keeps taking the lock. A lock held by a process that died
    // is taken over by QLockFile's stale-lock rule.
    bool locked = false;
    while (!(locked = lock.tryLock(0))) {
        if (lock.error() != QLockFile::LockFailedError)
            break; // no lock file can be made here; the write below fails the same way
        QThread::msleep(2);
    }
    if (!locked)
        qWarning().noquote() << "[Preferences] Could not lock" << m_filePath << "for" << key;
    // The file holds what other processes handed out; this process's copy can only be ahead of it when
    // its own last write failed. Never go back.
    const auto onDisk = readIntFromDisk(key);
    const auto inMemory = getInt(key);
    const qint64 value = onDisk || inMemory ? std::max(onDisk.value_or(absentValue), inMemory.value_or(absentValue))
                                            : absentValue;
    setInt(key, value + 1);
    return value;
}

} // namespace kelvora
