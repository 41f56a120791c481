#pragma once

// Helpers shared by the local-store tests: a tenant database in a temporary folder, fixture files of
// older schema versions, and a synchronous wait on the service's coroutines.

#include "services/database_service.h"
#include "services/local_db/db_worker.h"
#include "services/local_db/sqlite_connection.h"

#include <QCoro/QCoroTask>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace kelvora::test {

// Runs the event loop until the task ends; its exception, if any, is thrown here.
template <class T>
T wait(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, char, T>> value;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

inline void waitVoid(QCoro::Task<void>&& task) { wait(std::move(task)); }

// A SQLite file built from one of the fixture scripts (an older schema version with some rows).
inline void buildFixture(const QString& path, const QString& fixture)
{
    QFile script(QStringLiteral(KELVORA_TEST_SOURCE_DIR "/services/local_db/fixtures/") + fixture);
    if (!script.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + fixture.toStdString());
    localdb::Connection db(path);
    db.exec(QString::fromUtf8(script.readAll()));
}

inline QStringList columnsOf(const QString& path, const QString& table)
{
    localdb::Connection db(path);
    QStringList columns;
    for (const auto& row : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        columns << row.value(QStringLiteral("name")).toString();
    return columns;
}

inline localdb::InventoryItem item(const QString& id, const QString& name, const QString& expiry = {},
                                   const QString& manufacturer = {}, double stock = 10)
{
    localdb::InventoryItem it;
    it.id = id;
    it.name = name;
    it.manufacturer = manufacturer;
    it.expiryDate = expiry;
    it.stockQuantity = stock;
    it.sellingPrice = 10.0;
    return it;
}

} // namespace kelvora::test
