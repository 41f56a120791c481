#pragma once

// Named providers: global constant descriptors of the application's services and state holders.
//
//   inline const Provider<BillingNotifier> billingProvider{"billing", [](Ref& ref) {
//       return std::make_unique<BillingNotifier>(ref.watch(databaseServiceProvider));
//   }, Lifetime::signedIn | Lifetime::restart | Lifetime::perTab};
//
// A provider only describes how to create its value; the instances live in a ProviderContainer. Its
// lifetime tags say when the application discards its instances by itself, and where they live; code
// that discards or scopes providers goes by the tags, never by a list of names.

#include <QString>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kelvora {

class Ref;
class ProviderFamilyBase;

// Tags that combine with |. A provider without any lives for the whole run (or until it is invalidated).
enum class Lifetime : unsigned {
    application = 0,
    // The signed-in user's data: sign-in and sign-out discard it, so that nothing of one user or tenant
    // reaches the next.
    signedIn = 1u << 0,
    // The title bar's restart discards it.
    restart = 1u << 1,
    // Figures that a completed sale makes stale (the dashboard, the customer list): discarded after
    // every sale.
    sale = 1u << 2,
    // A form of its own in every workspace tab: a tab's scope holds its own instance.
    perTab = 1u << 3,
};

constexpr Lifetime operator|(Lifetime a, Lifetime b)
{
    return static_cast<Lifetime>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Whether the tags share any.
constexpr bool overlaps(Lifetime tags, Lifetime wanted)
{
    return (static_cast<unsigned>(tags) & static_cast<unsigned>(wanted)) != 0;
}

class ProviderBase {
public:
    explicit ProviderBase(QString name, Lifetime lifetime = Lifetime::application,
                          const ProviderFamilyBase* family = nullptr)
        : m_name(std::move(name)), m_lifetime(lifetime), m_family(family)
    {
    }
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return m_name; }
    Lifetime lifetime() const { return m_lifetime; }
    // The family this provider is a member of, or null.
    const ProviderFamilyBase* family() const { return m_family; }

private:
    QString m_name;
    Lifetime m_lifetime;
    const ProviderFamilyBase* m_family;
};

template <class T>
class Provider : public ProviderBase {
public:
    using Value = T;
    using Creator = std::function<std::unique_ptr<T>(Ref&)>;

    Provider(QString name, Creator creator, Lifetime lifetime = Lifetime::application,
             const ProviderFamilyBase* family = nullptr)
        : ProviderBase(std::move(name), lifetime, family), m_creator(std::move(creator))
    {
    }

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

class ProviderFamilyBase {
public:
    ProviderFamilyBase(QString name, Lifetime lifetime) : m_name(std::move(name)), m_lifetime(lifetime) {}
    virtual ~ProviderFamilyBase() = default;
    ProviderFamilyBase(const ProviderFamilyBase&) = delete;
    ProviderFamilyBase& operator=(const ProviderFamilyBase&) = delete;

    const QString& name() const { return m_name; }
    Lifetime lifetime() const { return m_lifetime; }

private:
    QString m_name;
    Lifetime m_lifetime;
};

// A provider with an argument: each distinct argument is its own provider (created on first use and kept
// for the rest of the run, so its address identifies it), with the family's tags. Invalidating the
// family discards every member.
template <class T, class Arg>
class ProviderFamily : public ProviderFamilyBase {
public:
    using Creator = std::function<std::unique_ptr<T>(Ref&, const Arg&)>;

    ProviderFamily(QString name, Creator creator, Lifetime lifetime = Lifetime::application)
        : ProviderFamilyBase(std::move(name), lifetime), m_creator(std::move(creator))
    {
    }

    const Provider<T>& operator()(const Arg& arg) const
    {
        const QString key = familyKey(arg);
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            auto creator = m_creator;
            auto member = std::make_unique<Provider<T>>(
                name() + QLatin1Char('(') + key + QLatin1Char(')'),
                [creator, arg](Ref& ref) { return creator(ref, arg); }, lifetime(), this);
            it = m_members.emplace(key, std::move(member)).first;
        }
        return *it->second;
    }

private:
    Creator m_creator;
    mutable std::map<QString, std::unique_ptr<Provider<T>>> m_members;
};

} // namespace kelvora
