/*
 * Creates provider instances on demand, records who watches whom, and takes instances down
 * together with their dependents. A read goes through ownerOf(), which climbs from a scope towards
 * the root to the container responsible, then find() and, on a miss, create(). The creator's Ref
 * fills the same Entry that disposal later reads: dependencies, connections and callbacks.
 * Invalidation ends in disposeWithDependents(), which gathers the whole set before destroying
 * anything, while the destructor uses disposeAll(). Both rely on the creation number in the Entry
 * to take newer instances first.
 */
#include "core/container/provider_container.h"

#include <algorithm>
#include <tuple>

namespace kelvora {

using container_detail::Entry;

namespace {

// One counter for every container, so that instances of a tab's scope and of the root can be ordered
// against each other.
quint64 nextCreationOrder()
{
    // The first number given is 1, so the 0 in a new Entry marks one whose creator has not
    // finished.
    static quint64 counter = 0;
    return ++counter;
}

} // namespace

void Ref::addDependency(ProviderContainer& owner, const ProviderBase& p)
{
    for (const auto& dependency : m_entry.dependencies) {
        if (dependency.owner == &owner && dependency.provider == &p)
            return;
    }
    m_entry.dependencies.push_back({&owner, &p});
}

void Ref::keepConnection(QMetaObject::Connection connection)
{
    m_entry.connections.push_back(std::move(connection));
}

void Ref::onDispose(std::function<void()> callback)
{
    m_entry.onDispose.push_back(std::move(callback));
}

void Ref::invalidateSelf()
{
    // Destroys the entry that holds this Ref, so the caller must not touch the Ref or its instance
    // afterwards. While the creator is still running the entry is not in m_entries yet, and the
    // call finds nothing to dispose.
    m_container.disposeWithDependents(*m_entry.provider);
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides, ProviderContainer* parent, Lifetime scoped)
    : m_parent(parent), m_overrides(std::move(overrides)), m_scoped(scoped)
{
    if (m_parent)
        m_parent->m_children.push_back(this);
}

ProviderContainer::~ProviderContainer()
{
    // A scope that outlives its parent keeps nothing that points into it.
    for (ProviderContainer* child : std::vector<ProviderContainer*>(m_children)) {
        // Children go first, since their instances may watch ones held here. With m_parent cleared
        // the child counts as a root, and its own destructor skips the list of siblings.
        child->disposeAll();
        child->m_parent = nullptr;
    }
    m_children.clear();
    disposeAll();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

const Override* ProviderContainer::findOverride(const ProviderBase& p) const
{
    for (const auto& candidate : m_overrides) {
        if (candidate.provider == &p)
            return &candidate;
    }
    return nullptr;
}

ProviderContainer& ProviderContainer::root()
{
    ProviderContainer* scope = this;
    while (scope->m_parent)
        scope = scope->m_parent;
    return *scope;
}

bool ProviderContainer::holdsOwn(const ProviderBase& p) const
{
    return findOverride(p) || overlaps(p.lifetime(), m_scoped);
}

ProviderContainer& ProviderContainer::ownerOf(const ProviderBase& p)
{
    return const_cast<ProviderContainer&>(std::as_const(*this).ownerOf(p));
}

const ProviderContainer& ProviderContainer::ownerOf(const ProviderBase& p) const
{
    const ProviderContainer* scope = this;
    // Ends at the container without a parent at the latest, which takes whatever no scope below it
    // claimed.
    while (scope) {
        if (scope->holdsOwn(p) || !scope->m_parent)
            return *scope;
        scope = scope->m_parent;
    }
    return *this;
}

bool ProviderContainer::exists(const ProviderBase& p) const
{
    const ProviderContainer& owner = ownerOf(p);
    return owner.m_entries.count(&p) > 0;
}

void* ProviderContainer::find(const ProviderBase& p) const
{
    auto it = m_entries.find(&p);
    return it == m_entries.end() ? nullptr : it->second->instance.get();
}

void* ProviderContainer::create(const ProviderBase& p, const container_detail::ErasedCreator& defaultCreator)
{
    // If A's creator reads B and B's creator reads A, find() misses A because it is not stored
    // until its creator returns. The second create(A) then sees m_creating = [A, B] and throws
    // instead of recursing without end.
    if (std::find(m_creating.begin(), m_creating.end(), &p) != m_creating.end())
        throw std::logic_error("Provider depends on itself: " + p.name().toStdString());

    auto entry = std::make_unique<Entry>();
    entry->provider = &p;
    // The Ref refers to the Entry itself, which keeps its heap address when the unique_ptr moves
    // into the map.
    entry->ref = std::make_unique<Ref>(*this, *entry);

    const Override* replacement = findOverride(p);
    const auto& create = replacement ? replacement->create : defaultCreator;

    m_creating.push_back(&p);
    try {
        entry->instance = create(*entry->ref);
    } catch (...) {
        // The connections' lambdas may hold the Ref, which dies with the entry as the exception
        // leaves, so they are cut here.
        m_creating.pop_back();
        for (auto& connection : entry->connections)
            QObject::disconnect(connection);
        throw;
    }
    m_creating.pop_back();

    // Numbered after the creator returns, so what it read is older: if A is the first to read B, B
    // gets 1 and A gets 2.
    entry->order = nextCreationOrder();
    void* value = entry->instance.get();
    m_entries.emplace(&p, std::move(entry));
    return value;
}

void ProviderContainer::invalidate(const ProviderBase& p)
{
    ownerOf(p).disposeWithDependents(p);
}

void ProviderContainer::invalidate(const ProviderFamilyBase& family)
{
    // Members may resolve in different scopes on the way up (a tab's own, the root's).
    for (ProviderContainer* scope = this; scope; scope = scope->m_parent) {
        ProviderContainer* owner = scope;
        // The ownerOf() test starts from the calling container, so a member that a tab holds
        // itself is disposed there and the root's instance of it is left alone.
        owner->disposeMatching([&](const ProviderBase& p) { return p.family() == &family && &ownerOf(p) == owner; });
    }
}

void ProviderContainer::discard(Lifetime tags)
{
    root().disposeMatching([tags](const ProviderBase& p) { return overlaps(p.lifetime(), tags); });
}

void ProviderContainer::disposeMatching(const std::function<bool(const ProviderBase&)>& matches)
{
    // Collected first because disposal erases from m_entries, which would break the iteration. One
    // call for the whole list also lets it be sorted as one set.
    std::vector<const ProviderBase*> found;
    for (const auto& [provider, entry] : m_entries) {
        if (matches(*provider))
            found.push_back(provider);
    }
    disposeWithDependents(found);
}

void ProviderContainer::collectDescendants(std::vector<ProviderContainer*>& out)
{
    for (ProviderContainer* child : m_children) {
        out.push_back(child);
        child->collectDescendants(out);
    }
}

void ProviderContainer::disposeWithDependents(const ProviderBase& p)
{
    disposeWithDependents(std::vector<const ProviderBase*>{&p});
}

void ProviderContainer::disposeWithDependents(const std::vector<const ProviderBase*>& providers)
{
    // Everything that (transitively) watches one of them, here or in a scope below, goes with them.
    struct Target {
        ProviderContainer* container;
        const ProviderBase* provider;
        quint64 order;
    };
    std::vector<Target> targets;
    for (const ProviderBase* p : providers) {
        if (auto it = m_entries.find(p); it != m_entries.end())
            targets.push_back({this, p, it->second->order});
    }
    // The list grows while it is walked, which is how indirect dependents are reached. Hence the
    // index and the copy of the current target: push_back may move the elements.
    for (std::size_t next = 0; next < targets.size(); ++next) {
        const Target current = targets[next];
        std::vector<ProviderContainer*> scopes{current.container};
        current.container->collectDescendants(scopes);
        for (ProviderContainer* scope : scopes) {
            for (const auto& scopeEntry : scope->m_entries) {
                const auto* provider = scopeEntry.first;
                const auto& entry = scopeEntry.second;
                const bool watches = std::any_of(entry->dependencies.begin(), entry->dependencies.end(),
                                                 [&](const container_detail::Dependency& d) {
                                                     // The owner must match too, because a tab and the
                                                     // root can each hold an instance of the same
                                                     // provider.
                                                     return d.owner == current.container && d.provider == current.provider;
                                                 });
                // Something that watches two targets is listed once, and the walk ends when no new
                // dependents turn up.
                const bool known = std::any_of(targets.begin(), targets.end(), [&](const Target& t) {
                    return t.container == scope && t.provider == provider;
                });
                if (watches && !known)
                    targets.push_back({scope, provider, entry->order});
            }
        }
    }

    std::sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.order > b.order; });

    // A disposal callback may itself dispose or re-create instances; look each target up again.
    std::vector<QPointer<ProviderContainer>> guards;
    // Taken before the first disposal, because a callback may destroy one of the containers; its
    // remaining targets are then skipped.
    for (const Target& target : targets)
        guards.emplace_back(target.container);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!guards[i])
            continue;
        auto it = targets[i].container->m_entries.find(targets[i].provider);
        // A re-created instance has a new number: if the target was 5 and the entry now says 9,
        // the replacement is kept.
        if (it != targets[i].container->m_entries.end() && it->second->order == targets[i].order)
            targets[i].container->disposeEntry(targets[i].provider);
    }
}

void ProviderContainer::disposeEntry(const ProviderBase* p)
{
    auto it = m_entries.find(p);
    if (it == m_entries.end())
        return;
    // Taken out first: a read from a disposal callback creates a fresh instance instead of reviving this one.
    std::unique_ptr<Entry> entry = std::move(it->second);
    m_entries.erase(it);

    // Cut before the callbacks run, so a state change made by one of them cannot call back into
    // this Ref.
    for (auto& connection : entry->connections)
        QObject::disconnect(connection);
    for (auto callback = entry->onDispose.rbegin(); callback != entry->onDispose.rend(); ++callback)
        (*callback)();
    // The instance is destroyed while its Ref and the rest of the entry still exist. The signal
    // comes last, so a slot that reads the provider again gets a new instance.
    entry->instance.reset();
    const QString name = p->name();
    entry.reset();
    Q_EMIT disposed(name);
}

void ProviderContainer::disposeAll()
{
    // The newest is looked up again on each round because callbacks may add or remove entries;
    // those they create here are disposed as well.
    while (!m_entries.empty()) {
        auto newest = std::max_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a.second->order < b.second->order;
        });
        disposeEntry(newest->first);
    }
}

} // namespace kelvora
