#pragma once

#include "core/http.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelvora::server {

// Scope of records that belong to no tenant (tenants, sign-in accounts, refresh tokens, pending codes).
// It can never clash with a tenant id: those are sub-domains, made of letters, digits and hyphens.
inline const QString kGlobalScope = QStringLiteral("~global");

struct ListQuery {
    // field -> value; a field is a dotted path into the document ("address.city"). A document matches when
    // the field's value written as text equals the value (true/false for booleans).
    std::vector<std::pair<QString, QString>> equals;
    // field -> [atLeast, below): a document matches when the field's text is within (texts compared as
    // texts, so ISO 8601 times of one form compare as times); an empty bound is open.
    struct TextRange {
        QString field;
        QString atLeast;
        QString below;
    };
    std::vector<TextRange> ranges;
    QString search;                  // case-insensitive substring of any of searchFields
    std::vector<QString> searchFields;
    QString sortField;               // empty: the order of creation
    bool descending = false;
    qint64 offset = 0;
    qint64 limit = -1;               // -1: no limit
};

struct ListResult {
    std::vector<json> items;
    qint64 total = 0;                // matching documents before offset/limit
};

// JSON documents in SQLite: one table per (scope, collection), each row an id and the document's text.
// A scope is a tenant id or kGlobalScope. Scope and collection names are encoded into the table name
// (letters other than a-z, digits and every other character are escaped), so any text is safe there;
// values only ever reach SQL as bound parameters.
class DocumentStore {
public:
    // Opens (creating if needed) the SQLite file at path.
    explicit DocumentStore(const QString& path);
    ~DocumentStore();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    std::optional<json> get(const QString& scope, const QString& collection, const QString& id);
    // Stores doc under id (replacing a document with that id); doc["id"] is set to id.
    json put(const QString& scope, const QString& collection, const QString& id, json doc);
    // Stores a new document under a fresh id (a UUID) unless doc already has a text "id".
    json insert(const QString& scope, const QString& collection, json doc);
    bool remove(const QString& scope, const QString& collection, const QString& id);
    ListResult list(const QString& scope, const QString& collection, const ListQuery& query = {});
    std::optional<json> findOne(const QString& scope, const QString& collection, const QString& field,
                                const QString& value);
    // Removes every document of the collection whose field equals value; returns how many.
    int removeWhere(const QString& scope, const QString& collection, const QString& field, const QString& value);

    // Told of every document stored or removed one at a time in the collections `wants` names at that
    // moment: `before` is none for a new document, `after` none for a removed one. Not told of removeWhere.
    // One hook; a change made inside it is not told again. Changes it does not want cost nothing more.
    using ChangeHook = std::function<void(const QString& scope, const QString& collection, const QString& id,
                                          const std::optional<json>& before, const std::optional<json>& after)>;
    using ChangeFilter = std::function<bool(const QString& scope, const QString& collection)>;
    void setChangeHook(ChangeFilter wants, ChangeHook hook)
    {
        changeWanted_ = std::move(wants);
        changeHook_ = std::move(hook);
    }

    // Small key/value records of the server itself.
    QString meta(const QString& key);
    void setMeta(const QString& key, const QString& value);

    // Runs body inside one transaction (rolled back when it throws).
    template <typename F>
    auto transaction(F&& body) -> decltype(body())
    {
        begin();
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                commit();
            } else {
                auto result = body();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    static QString tableName(const QString& scope, const QString& collection);
    static QString newId();

private:
    QString ensureTable(const QString& scope, const QString& collection);
    bool tableExists(const QString& scope, const QString& collection);
    void exec(const QString& sql);
    void begin();
    void commit();
    void rollback();

    QString connectionName_;
    QSqlDatabase db_;
    QSet<QString> knownTables_;
    int transactionDepth_ = 0;
    ChangeFilter changeWanted_;
    ChangeHook changeHook_;
    bool inHook_ = false;
    bool told(const QString& scope, const QString& collection) const
    {
        return changeHook_ && !inHook_ && changeWanted_(scope, collection);
    }
    void tell(const QString& scope, const QString& collection, const QString& id, const std::optional<json>& before,
              const std::optional<json>& after);
};

}  // namespace kelvora::server
