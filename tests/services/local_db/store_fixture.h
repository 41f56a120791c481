#pragma once

// Helpers shared by the local-store tests: a tenant database in a temporary folder, fixture files of
// older schema versions.

#include "services/database_service.h"
#include "services/local_db/db_worker.h"
#include "services/local_db/sqlite_connection.h"
#include "support/await.h"

#include <QCoro/QCoroTask>

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace kelvora::test {

using kelvora::testing::await;
using kelvora::testing::runToEnd;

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
