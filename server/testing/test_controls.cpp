/*
 * Keeps in memory what tests arrange and look up: faults to inject, requests seen and the last
 * code sent to each address. Faults wait in a list until takeFault hands one out for a matching
 * request and counts it down. Requests and codes only gather until they are read or cleared, and
 * reading does not use them up.
 */
#include "testing/test_controls.h"

#include "auth/account_store.h"

namespace kelvora::server {

namespace {
// Read in both directions, by faultModeFromText and faultModeText. A mode without a row here
// cannot be armed by name and is listed with an empty one.
const std::pair<FaultMode, const char*> kModeNames[] = {
    {FaultMode::Delay, "delay"},         {FaultMode::Status, "status"}, {FaultMode::Unauthorized, "unauthorized"},
    {FaultMode::Drop, "drop"},           {FaultMode::Malformed, "malformed"},
};
}  // namespace

std::optional<FaultMode> faultModeFromText(const QString& text)
{
    for (const auto& [mode, name] : kModeNames) {
        if (text == QLatin1String(name))
            return mode;
    }
    return std::nullopt;
}

QString faultModeText(FaultMode mode)
{
    for (const auto& [candidate, name] : kModeNames) {
        if (candidate == mode)
            return QString::fromLatin1(name);
    }
    return {};
}

void TestControls::addFault(Fault fault)
{
    faults_.push_back(std::move(fault));
}

void TestControls::clearFaults()
{
    faults_.clear();
}

// Faults are tried in the order they were added and the first match wins, so a broad prefix added
// early hides a narrower one behind it until it is used up.
std::optional<Fault> TestControls::takeFault(const QString& method, const QString& path)
{
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (!path.startsWith(it->pathPrefix))
            continue;
        if (!it->method.isEmpty() && it->method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        // Copied before the countdown, because erasing destroys the element.
        Fault taken = *it;
        // A count of 2 serves two requests: the first leaves 1, the second reaches 0 and removes
        // the fault. A count of -1 fails the first test and stays until cleared.
        if (it->remaining > 0 && --it->remaining == 0)
            faults_.erase(it);
        return taken;
    }
    return std::nullopt;
}

json TestControls::faultsJson() const
{
    json list = json::array();
    for (const Fault& fault : faults_) {
        list.push_back(json{{"path", toStd(fault.pathPrefix)},
                            {"method", toStd(fault.method)},
                            {"mode", toStd(faultModeText(fault.mode))},
                            {"count", fault.remaining}});
    }
    return list;
}

void TestControls::recordRequest(const QString& method, const QString& path, const QByteArray& body)
{
    requests_.push_back({method, path, body});
}

QList<QByteArray> TestControls::requestBodies(const QString& pathPrefix, const QString& method) const
{
    QList<QByteArray> bodies;
    for (const SeenRequest& r : requests_) {
        // An empty method matches any.
        if (r.path.startsWith(pathPrefix) && (method.isEmpty() || method.compare(r.method, Qt::CaseInsensitive) == 0))
            bodies.push_back(r.body);
    }
    return bodies;
}

int TestControls::requestCount(const QString& pathPrefix, const QString& method) const
{
    return int(requestBodies(pathPrefix, method).size());
}

void TestControls::clearRequests()
{
    requests_.clear();
}

void TestControls::recordCode(const QString& email, const QString& purpose, const QString& code)
{
    // A later code for the same address replaces the earlier one. The pair holds the code first
    // and the purpose second, the reverse of the parameters.
    codes_.insert(AccountStore::normalizeEmail(email), {code, purpose});
}

std::optional<std::pair<QString, QString>> TestControls::lastCode(const QString& email) const
{
    const auto it = codes_.constFind(AccountStore::normalizeEmail(email));
    if (it == codes_.constEnd())
        return std::nullopt;
    return *it;
}

void TestControls::clearCodes()
{
    codes_.clear();
}

}  // namespace kelvora::server
