#pragma once

// Named providers: global constant descriptors of the application's services and state holders.
//
//   inline const Provider<BillingNotifier> billingProvider{"billing", [](Ref& ref) {
//       return std::make_unique<BillingNotifier>(ref.watch(databaseServiceProvider));
//   }};
//
// A provider only describes how to create its value; the instances live in a ProviderContainer.

#include <QString>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kelvora {

class Ref;

class ProviderBase {
public:
    explicit ProviderBase(QString name) : m_name(std::move(name)) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return m_name; }

private:
    QString m_name;
};

template <class T>
class Provider : public ProviderBase {
public:
    using Value = T;
    using Creator = std::function<std::unique_ptr<T>(Ref&)>;

    Provider(QString name, Creator creator) : ProviderBase(std::move(name)), m_creator(std::move(creator)) {}

    const Creator& creator() const { return m_creator; }

private:
    Creator m_creator;
};

// The text that tells family members apart in their names: "customerLedger(42)".
inline QString familyKey(const QString& arg) { return arg; }
inline QString familyKey(const std::string& arg) { return QString::fromStdString(arg); }
inline QString familyKey(const char* arg) { return QString::fromUtf8(arg); }
template <std::integral I>
QString familyKey(I arg) { return QString::number(arg); }

// A provider with an argument: each distinct argument is its own provider (created on first use and kept
// for the rest of the run, so its address identifies it). Invalidating the family's name discards every
// member.
template <class T, class Arg>
class ProviderFamily {
public:
    using Creator = std::function<std::unique_ptr<T>(Ref&, const Arg&)>;

    ProviderFamily(QString name, Creator creator) : m_name(std::move(name)), m_creator(std::move(creator)) {}
    ProviderFamily(const ProviderFamily&) = delete;
    ProviderFamily& operator=(const ProviderFamily&) = delete;

    const QString& name() const { return m_name; }

    const Provider<T>& operator()(const Arg& arg) const
    {
        const QString key = familyKey(arg);
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            auto creator = m_creator;
            auto member = std::make_unique<Provider<T>>(
                m_name + QLatin1Char('(') + key + QLatin1Char(')'),
                [creator, arg](Ref& ref) { return creator(ref, arg); });
            it = m_members.emplace(key, std::move(member)).first;
        }
        return *it->second;
    }

private:
    QString m_name;
    Creator m_creator;
    mutable std::map<QString, std::unique_ptr<Provider<T>>> m_members;
};

} // namespace kelvora
