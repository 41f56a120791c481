#include "core/guarded.h"

#include <QHash>
#include <QMutex>

namespace kelvora {

namespace {

// One flag per object that has guards, until the object is destroyed. Objects of worker threads may
// take guards too, hence the lock.
struct Flags {
    QMutex lock;
    QHash<const QObject*, std::shared_ptr<bool>> byObject;
};

Flags& flags()
{
    // Never destroyed: objects that outlive static destruction may still have guards.
    static auto* table = new Flags;
    return *table;
}

std::shared_ptr<bool> flagOf(const QObject* object)
{
    Flags& table = flags();
    QMutexLocker locker(&table.lock);
    auto it = table.byObject.find(object);
    if (it != table.byObject.end())
        return it.value();
    auto flag = std::make_shared<bool>(true);
    table.byObject.insert(object, flag);
    QObject::connect(object, &QObject::destroyed, [object] {
        Flags& table = flags();
        QMutexLocker locker(&table.lock);
        if (auto gone = table.byObject.take(object))
            *gone = false;
    });
    return flag;
}

} // namespace

namespace guard_detail {

std::shared_ptr<const bool> aliveFlag(const QObject* object)
{
    return flagOf(object);
}

} // namespace guard_detail

void endGuards(const QObject* object)
{
    *flagOf(object) = false;
}

} // namespace kelvora
