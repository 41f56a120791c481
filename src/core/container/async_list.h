#pragma once

// A list fetched from a service and shared by the views that watch it: loading (no result yet), the
// list, or the failure. It fetches when made; refetch() asks again while the views keep showing what
// they showed (the previous list or the previous failure) until the new result replaces it, and a reply
// of a fetch that a later one has overtaken is dropped.
//
//   inline const Provider<AsyncList<HmsDoctorDto>> staffProvider{"staff", [](Ref& ref) {
//       auto service = ref.read(hmsServiceProvider);
//       return std::make_unique<AsyncList<HmsDoctorDto>>([service] { return service->getDoctors(); });
//   }, Lifetime::signedIn};
//
// Views watch it through an AsyncListWatch: the first watch makes (and so fetches) the list, and when
// the last watch goes the provider's instance is disposed, so the next view to open fetches it anew.

#include "core/container/holder_follower.h"
#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/guarded.h"
#include "core/result.h"
#include "core/settled_result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

template <class T>
struct AsyncListState {
    std::optional<std::vector<T>> data; // the list of the last result, when it was one
    std::optional<QString> error;       // the failure's text of the last result, when it was one
    bool fetching = false;              // a fetch runs (the first, or a refetch behind the shown result)

    // No result has arrived yet.
    bool isLoading() const { return !data && !error; }
};

template <class T>
class AsyncList : public StateNotifier<AsyncListState<T>> {
public:
    using Fetch = std::function<QCoro::Task<Result<std::vector<T>>>()>;

    explicit AsyncList(Fetch fetch) : m_fetch(std::move(fetch)) { refetch(); }

    // Fetches again; what is shown stays until the reply.
    void refetch() { run(); }

    // How many AsyncListWatch follow this instance.
    int watchers() const { return m_watchers; }
    void addWatcher() { ++m_watchers; }
    // True when that was the last one.
    bool removeWatcher() { return --m_watchers <= 0; }

private:
    QCoro::Task<void> run()
    {
        const quint64 generation = m_generation.next();
        const Guarded<StateNotifierBase> self(this);
        this->update([](AsyncListState<T>& s) { s.fetching = true; });
        QCoro::Task<Result<std::vector<T>>> call = m_fetch();
        Result<std::vector<T>> reply = co_await settled(std::move(call));
        if (!self || !m_generation.isCurrent(generation))
            co_return;
        this->update([&reply](AsyncListState<T>& s) {
            s.fetching = false;
            if (reply.isSuccess()) {
                s.data = std::move(reply.data());
                s.error.reset();
            } else {
                s.error = reply.failure().message;
                s.data.reset();
            }
        });
    }

    Fetch m_fetch;
    RequestGeneration m_generation;
    int m_watchers = 0;
};

// Asks the provider's list again where it lives; nothing when no view watches it (the next watch
// fetches it anyway).
template <class T>
void refetchList(ProviderContainer& container, const Provider<AsyncList<T>>& provider)
{
    if (container.exists(provider))
        container.read(provider).refetch();
}

// A view's hold on a list: made with the view (as its child), it calls onChange with the state now and
// after every change; destroyed with the view, it disposes the list if it was the last one watching.
template <class T>
class AsyncListWatch : public QObject {
public:
    using OnChange = std::function<void(const AsyncListState<T>&)>;

    AsyncListWatch(ProviderContainer& container, const Provider<AsyncList<T>>& provider, OnChange onChange,
                   QObject* parent)
        : QObject(parent), m_container(&container), m_provider(&provider), m_onChange(std::move(onChange))
    {
        m_follower = HolderFollower::follow<AsyncList<T>>(
            container, provider,
            [this](const AsyncListState<T>& s) {
                count();
                m_state = s;
                if (m_onChange)
                    m_onChange(s);
            },
            this);
    }

    ~AsyncListWatch() override
    {
        delete m_follower; // it must not make the list again while this lets go of it
        if (!m_counted || !m_counted->removeWatcher() || !m_container)
            return;
        if (m_container->exists(*m_provider) && &m_container->read(*m_provider) == m_counted.data())
            m_container->invalidate(*m_provider);
    }

    const AsyncListState<T>& state() const { return m_state; }
    void refetch()
    {
        if (m_counted)
            m_counted->refetch();
    }

private:
    void count()
    {
        // Called from the follower with the holder it has just read, so reading it here makes nothing.
        AsyncList<T>* holder = m_container ? &m_container->read(*m_provider) : nullptr;
        if (!holder || holder == m_counted.data())
            return;
        holder->addWatcher();
        m_counted = holder;
    }

    QPointer<ProviderContainer> m_container;
    const Provider<AsyncList<T>>* m_provider;
    OnChange m_onChange;
    HolderFollower* m_follower = nullptr;
    QPointer<AsyncList<T>> m_counted;
    AsyncListState<T> m_state;
};

} // namespace kelvora
