#include "services/local_db/local_search.h"

#include <QDebug>
#include <QRegularExpression>

namespace kelvora::localdb {

namespace {

const QString kInventoryColumns = QStringLiteral(
    "i.id, i.name, i.manufacturer, i.batchNumber, i.expiryDate, i.sellingPrice, i.purchasePrice, i.mrp, "
    "i.stockQuantity, i.gstPercent, i.hsnCode, i.schedule, i.rackNumber, i.rackRow, i.rackColumn, "
    "d.unit, d.unitOptions, d.packSize, d.supplierName, COALESCE(s.allowBilling, 0) AS allowBilling");

// Stock that can be sold first comes first: not expired (nearest expiry first), then undated, then
// expired (most recently expired first).
QString expiryClass(const QString& t)
{
    return QStringLiteral("CASE WHEN %1.expiryDate IS NULL OR %1.expiryDate = '' THEN 2 "
                          "WHEN date(substr(%1.expiryDate, 1, 10)) < date('now') THEN 3 ELSE 1 END")
        .arg(t);
}

QString expiryKey(const QString& t)
{
    return QStringLiteral("CASE WHEN %1.expiryDate IS NULL OR %1.expiryDate = '' THEN 9999999 "
                          "WHEN date(substr(%1.expiryDate, 1, 10)) < date('now') "
                          "THEN -julianday(substr(%1.expiryDate, 1, 10)) "
                          "ELSE julianday(substr(%1.expiryDate, 1, 10)) END")
        .arg(t);
}

const QString& inventoryFtsSql()
{
    // The few matching rows are chosen and ordered inside the full-text table first; only they are joined.
    static const QString sql =
        QStringLiteral("SELECT %1 FROM (SELECT * FROM inventory_fts f WHERE inventory_fts MATCH ?1 "
                       "ORDER BY %2, %3 LIMIT ?2) i "
                       "LEFT JOIN inventory_details d ON d.id = i.id "
                       "LEFT JOIN inventory_local_settings s ON s.id = i.id "
                       "ORDER BY %4, %5")
            .arg(kInventoryColumns, expiryClass(QStringLiteral("f")), expiryKey(QStringLiteral("f")),
                 expiryClass(QStringLiteral("i")), expiryKey(QStringLiteral("i")));
    return sql;
}

const QString& inventoryLikeSql()
{
    static const QString sql =
        QStringLiteral("SELECT %1 FROM inventory_fts i "
                       "LEFT JOIN inventory_details d ON d.id = i.id "
                       "LEFT JOIN inventory_local_settings s ON s.id = i.id "
                       "WHERE LOWER(i.name) LIKE ?1 "
                       "ORDER BY CASE WHEN LOWER(i.name) LIKE ?2 THEN 0 ELSE 1 END, %2, i.name ASC LIMIT ?3")
            .arg(kInventoryColumns, expiryClass(QStringLiteral("i")));
    return sql;
}

} // namespace

QString ftsExpression(const QString& query)
{
    QString cleaned = query.trimmed();
    static const QRegularExpression removed(QStringLiteral("[\"*()\\-+^]"));
    cleaned.remove(removed);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = cleaned.split(blanks, Qt::SkipEmptyParts);
    QStringList terms;
    for (const QString& w : words)
        terms.append(QLatin1Char('"') + w + QStringLiteral("\"*"));
    return terms.join(QStringLiteral(" AND "));
}

Rows searchInventory(Connection& db, const QString& query, int limit)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return {};
    try {
        const QString expression = ftsExpression(trimmed);
        if (!expression.isEmpty()) {
            try {
                Rows rows = db.query(inventoryFtsSql(), {expression, limit});
                if (!rows.isEmpty())
                    return rows;
            } catch (const SqliteError& e) {
                qInfo().noquote() << QStringLiteral("FTS search failed, falling back to LIKE: ") + QString::fromUtf8(e.what());
            }
        }
        const QString lower = trimmed.toLower();
        return db.query(inventoryLikeSql(),
                        {QLatin1Char('%') + lower + QLatin1Char('%'), lower + QLatin1Char('%'), limit});
    } catch (const std::exception& e) {
        qInfo().noquote() << QStringLiteral("SEARCH ERROR: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n');
        return {};
    }
}

Rows searchDrugs(Connection& db, const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return {};
    try {
        const QString expression = ftsExpression(trimmed);
        if (!expression.isEmpty()) {
            try {
                // Relevance is computed for a bounded set of matches only: ranking every prefix hit of a
                // one-letter word over the whole list would cost far more than a keystroke allows.
                Rows rows = db.query(QStringLiteral(
                                         "SELECT id, name, genericName, manufacturer, mrp FROM ("
                                         "SELECT id, name, genericName, manufacturer, mrp, rank AS r "
                                         "FROM master_drugs_fts WHERE master_drugs_fts MATCH ?1 LIMIT 200) "
                                         "ORDER BY r LIMIT 20"),
                                     {expression});
                if (!rows.isEmpty())
                    return rows;
            } catch (const SqliteError&) {
            }
        }
        const QString lower = trimmed.toLower();
        return db.query(QStringLiteral("SELECT id, name, genericName, manufacturer, mrp FROM master_drugs_fts "
                                       "WHERE LOWER(name) LIKE ?1 "
                                       "ORDER BY CASE WHEN LOWER(name) LIKE ?2 THEN 0 ELSE 1 END, name ASC LIMIT 20"),
                        {QLatin1Char('%') + lower + QLatin1Char('%'), lower + QLatin1Char('%')});
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace kelvora::localdb
