#pragma once

// Where the instances of providers live.
//
// - An instance is created on first read and lives until it is invalidated or its container dies.
// - Inside a creator, ref.watch(p) records a dependency: when p's instance is disposed, the dependent is
//   disposed too, and created again on its next read. ref.watchState(p) also does that when p's state
//   changes; ref.watchSelect(p, select) only when the selected part of the state changes.
// - A child container (one workspace tab's scope) holds its own instances of the providers tagged with
//   the lifetime it scopes (Lifetime::perTab) and of those it overrides; every other provider resolves
//   in the root, so all tabs share it.
// - Disposal runs in reverse creation order: dependents before what they depend on.
// - A holder never keeps a reference that the container may destroy under it: what it keeps is either
//   watched (it is disposed first, with what it watches) or a ProviderHandle from ref.read, which finds
//   the live instance again at every use (the one made after an invalidation, never a destroyed one).
//
// Everything here runs on the UI thread.

#include "core/container/provider.h"
#include "core/container/state_notifier.h"
#include "core/guarded.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kelvora {

class ProviderContainer;

// A provider's value as a holder keeps it: looked up in the container at every use. Used after its
// container is gone, it throws std::logic_error instead of touching freed memory.
template <class T>
class ProviderHandle {
public:
    ProviderHandle(ProviderContainer& container, const Provider<T>& provider)
        : m_container(&container), m_provider(&provider)
    {
    }

    T& get() const;
    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }
    // So that a handle serves where a std::function<T&()> is taken.
    T& operator()() const { return get(); }

private:
    QPointer<ProviderContainer> m_container;
    const Provider<T>* m_provider;
};

namespace container_detail {

using Instance = std::unique_ptr<void, void (*)(void*)>;
using ErasedCreator = std::function<Instance(Ref&)>;

template <class T>
Instance erase(std::unique_ptr<T> value)
{
    return Instance(value.release(), [](void* p) { delete static_cast<T*>(p); });
}

template <class T>
ErasedCreator eraseCreator(typename Provider<T>::Creator creator)
{
    return [creator = std::move(creator)](Ref& ref) -> Instance {
        auto value = creator(ref);
        if (!value)
            throw std::logic_error("A provider's creator returned nothing");
        return erase<T>(std::move(value));
    };
}

struct Entry;

} // namespace container_detail

// Replaces how a provider is created within one container (and gives that container its own instance).
struct Override {
    const ProviderBase* provider = nullptr;
    container_detail::ErasedCreator create;
};

// The provider gets an instance of its own in the container, made by its usual creator.
template <class T>
Override overrideProvider(const Provider<T>& provider)
{
    return Override{&provider, container_detail::eraseCreator<T>(provider.creator())};
}

// The provider gets an instance of its own in the container, made by the given creator.
template <class T>
Override overrideProvider(const Provider<T>& provider, typename Provider<T>::Creator creator)
{
    return Override{&provider, container_detail::eraseCreator<T>(std::move(creator))};
}

// What a creator is given: access to other providers, recorded as dependencies where asked.
class Ref {
public:
    Ref(ProviderContainer& container, container_detail::Entry& entry) : m_container(container), m_entry(entry) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // The container the instance lives in.
    ProviderContainer& container() const { return m_container; }

    // The value of p, without any dependency: a handle that reads p again at every use, so that this
    // instance may keep it and outlive p's instance.
    template <class T>
    ProviderHandle<T> read(const Provider<T>& p);

    // The value of p; this instance is disposed when p's instance is.
    template <class T>
    T& watch(const Provider<T>& p);

    // The state holder p; this instance is disposed when p's instance is, or when its state changes.
    template <class T>
    T& watchState(const Provider<T>& p);

    // The state holder p; this instance is disposed when p's instance is, or when select(state) changes.
    template <class T, class F>
    T& watchSelect(const Provider<T>& p, F select);

    // Calls onChange(state) after every state change of p's present instance, for as long as both live.
    template <class T, class F>
    void listen(const Provider<T>& p, F onChange);

    // Runs when this instance is disposed, before it is destroyed (last registered runs first).
    void onDispose(std::function<void()> callback);

    // Disposes this instance (it is created again on its next read).
    void invalidateSelf();

private:
    void addDependency(ProviderContainer& owner, const ProviderBase& p);
    void keepConnection(QMetaObject::Connection connection);

    ProviderContainer& m_container;
    container_detail::Entry& m_entry;
};

class ProviderContainer : public QObject {
    Q_OBJECT
public:
    // A root container (parent null) or a child scope of parent: it holds its own instances of the
    // providers it overrides and of those tagged with any of the `scoped` lifetimes.
    explicit ProviderContainer(std::vector<Override> overrides = {}, ProviderContainer* parent = nullptr,
                               Lifetime scoped = Lifetime::application);
    ~ProviderContainer() override;

    ProviderContainer* parentContainer() const { return m_parent; }
    ProviderContainer& root();

    template <class T>
    T& read(const Provider<T>& p)
    {
        ProviderContainer& owner = ownerOf(p);
        if (void* existing = owner.find(p))
            return *static_cast<T*>(existing);
        return *static_cast<T*>(owner.create(p, container_detail::eraseCreator<T>(p.creator())));
    }

    // Whether p has a live instance where it resolves from here.
    bool exists(const ProviderBase& p) const;

    // Disposes p's instance where it resolves from here, with every instance that watches it.
    void invalidate(const ProviderBase& p);

    // Disposes every member of the family where it resolves from here, with their dependents.
    void invalidate(const ProviderFamilyBase& family);

    // Disposes, in the root container, every instance whose provider carries any of the tags, with
    // every instance that watches one of them, newest first. A tab scope's own instances go with the
    // scope.
    void discard(Lifetime tags);

    // The container that holds (or would hold) p's instance when read from here: the nearest one, this
    // or an ancestor, that overrides p or scopes one of its tags, else the root.
    ProviderContainer& ownerOf(const ProviderBase& p);
    const ProviderContainer& ownerOf(const ProviderBase& p) const;

Q_SIGNALS:
    // A provider's instance in this container has been disposed (views holding it must read it again).
    void disposed(const QString& name);

private:
    friend class Ref;

    void* find(const ProviderBase& p) const;
    void* create(const ProviderBase& p, const container_detail::ErasedCreator& defaultCreator);
    const Override* findOverride(const ProviderBase& p) const;
    bool holdsOwn(const ProviderBase& p) const;
    void disposeMatching(const std::function<bool(const ProviderBase&)>& matches);
    void disposeWithDependents(const ProviderBase& p);
    void disposeWithDependents(const std::vector<const ProviderBase*>& providers);
    void disposeEntry(const ProviderBase* p);
    void disposeAll();
    void collectDescendants(std::vector<ProviderContainer*>& out);

    ProviderContainer* m_parent = nullptr;
    std::vector<ProviderContainer*> m_children;
    std::vector<Override> m_overrides;
    Lifetime m_scoped = Lifetime::application;
    std::map<const ProviderBase*, std::unique_ptr<container_detail::Entry>> m_entries;
    std::vector<const ProviderBase*> m_creating;
};

namespace container_detail {

struct Dependency {
    ProviderContainer* owner;
    const ProviderBase* provider;
};

struct Entry {
    const ProviderBase* provider = nullptr;
    quint64 order = 0;
    std::unique_ptr<Ref> ref;
    Instance instance{nullptr, [](void*) {}};
    std::vector<Dependency> dependencies;
    std::vector<QMetaObject::Connection> connections;
    std::vector<std::function<void()>> onDispose;
};

} // namespace container_detail

template <class T>
T& ProviderHandle<T>::get() const
{
    if (!m_container)
        throw std::logic_error("A provider was read after its container had gone: " + m_provider->name().toStdString());
    return m_container->read(*m_provider);
}

template <class T>
ProviderHandle<T> Ref::read(const Provider<T>& p)
{
    m_container.read(p); // made now, as before: a failing creator fails here
    return ProviderHandle<T>(m_container, p);
}

template <class T>
T& Ref::watch(const Provider<T>& p)
{
    T& value = m_container.read(p);
    addDependency(m_container.ownerOf(p), p);
    return value;
}

template <class T>
T& Ref::watchState(const Provider<T>& p)
{
    static_assert(std::is_base_of_v<StateNotifierBase, T>, "watchState needs a state holder");
    T& holder = watch(p);
    keepConnection(QObject::connect(&holder, &StateNotifierBase::changed, &m_container,
                                    [this] { invalidateSelf(); }));
    return holder;
}

template <class T, class F>
T& Ref::watchSelect(const Provider<T>& p, F select)
{
    static_assert(std::is_base_of_v<StateNotifierBase, T>, "watchSelect needs a state holder");
    T& holder = watch(p);
    auto last = select(holder.state());
    Guarded<T> guard(&holder);
    keepConnection(QObject::connect(&holder, &StateNotifierBase::changed, &m_container,
                                    [this, guard, select, last] {
                                        if (guard && !(select(guard->state()) == last))
                                            invalidateSelf();
                                    }));
    return holder;
}

template <class T, class F>
void Ref::listen(const Provider<T>& p, F onChange)
{
    static_assert(std::is_base_of_v<StateNotifierBase, T>, "listen needs a state holder");
    T& holder = m_container.read(p);
    Guarded<T> guard(&holder);
    keepConnection(QObject::connect(&holder, &StateNotifierBase::changed, &m_container,
                                    [guard, onChange] {
                                        if (guard)
                                            onChange(guard->state());
                                    }));
}

} // namespace kelvora
