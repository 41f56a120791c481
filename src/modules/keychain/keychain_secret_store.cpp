/*
 * Keeps the secrets of one service in memory, backed by the system's credential store. Loading
 * fills the memory once and waits for it; after that reads are answered from memory, while writes
 * and removals change memory at once and start a job in the background. A shared count of
 * unfinished jobs lets a flush wait for them. Both waits run a local event loop, because the jobs
 * report through signals.
 */
#include "modules/keychain/keychain_secret_store.h"
#include "modules/keychain/keychain_module.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>
#include <type_traits>

namespace kelvora {

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

// A key the store does not know is no failure: it stays out of `m_values`, and `read` gives
// nullopt. Any other error, or a time-out, makes the result false, though values that did arrive
// remain in memory.
bool KeychainSecretStore::load(const QStringList& keys, int timeoutMs)
{
    QEventLoop loop;
    int outstanding = static_cast<int>(keys.size());
    bool ok = true;
    for (const auto& key : keys) {
        // Jobs have no parent: one that outlives a time-out finishes and deletes itself later, and the
        // connection dies with the loop.
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        // Without a credential store the job fails instead of falling back to unencrypted storage.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        job->setKey(key);
        connect(job, &QKeychain::Job::finished, &loop, [&, key](QKeychain::Job* done) {
            if (done->error() == QKeychain::NoError)
                m_values.insert(key, static_cast<QKeychain::ReadPasswordJob*>(done)->textData());
            else if (done->error() != QKeychain::EntryNotFound)
                ok = false;
            if (--outstanding == 0)
                loop.quit();
        });
        job->start();
    }
    // With no keys, or all already answered, nothing would end the loop before the time-out, and
    // that would turn a success into a failure.
    if (outstanding > 0) {
        // Tied to the loop, so the timer cannot fire into these local variables after the method
        // has returned.
        QTimer::singleShot(timeoutMs, &loop, [&] {
            ok = false;
            loop.quit();
        });
        loop.exec();
    }
    return ok && outstanding == 0;
}

std::optional<QString> KeychainSecretStore::read(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

// Memory changes first, so a `read` right after this sees the new value even while the job runs.
// If the job fails, memory keeps the value and only a warning tells of it.
void KeychainSecretStore::write(const QString& key, const QString& value)
{
    m_values.insert(key, value);
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    // Tracked before the start, so that the job is counted and its end cannot be missed.
    track(job);
    job->start();
}

void KeychainSecretStore::remove(const QString& key)
{
    m_values.remove(key);
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);
    track(job);
    job->start();
}

// `object` must be a QKeychain job with its key already set, since the key is copied for the
// message. Removing an entry that does not exist counts as done. The warning names the key and the
// error, not the value.
void KeychainSecretStore::track(QObject* object)
{
    auto* job = static_cast<QKeychain::Job*>(object);
    ++m_pending;
    const QString key = job->key();
    connect(job, &QKeychain::Job::finished, this, [this, key](QKeychain::Job* done) {
        --m_pending;
        if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound)
            qWarning().noquote() << "[Secrets] Credential store failed for" << key << ":" << done->errorString();
    });
}

// Checks every 10 ms whether the count has reached 0 and gives up after 3000 ms, so a store that
// does not answer cannot hold the caller for longer. It returns nothing, so a caller cannot tell
// the two endings apart.
void KeychainSecretStore::flush()
{
    if (m_pending == 0)
        return;
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_pending == 0)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kelvora

extern "C" Q_DECL_EXPORT kelvora::SecretStore* kelvoraOpenKeychain(const QString& service, const QStringList& keys,
                                                                  int timeoutMs)
{
    // Owned here until loading succeeds, so a failed load destroys the store; `release` then hands
    // it to the caller.
    auto store = std::make_unique<kelvora::KeychainSecretStore>(service);
    if (!store->load(keys, timeoutMs))
        return nullptr;
    return store.release();
}

static_assert(std::is_same_v<decltype(&kelvoraOpenKeychain), kelvora::keychainmodule::Open>);
