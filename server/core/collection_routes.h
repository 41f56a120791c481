#pragma once

#include "core/http.h"
#include "core/record_shape.h"

#include <functional>
#include <optional>
#include <vector>

namespace kelvora::server {

struct ServerContext;

// One page of a list, as handed to CollectionOptions::listReply.
struct ListPage {
    std::vector<json> items;
    qint64 totalCount = 0;
    int page = 1;
    int pageSize = 0;
};

// {"items": [...], "totalCount": n, "page": p, "pageSize": s, "totalPages": t}
json pagedListReply(const ListPage& page);
// [...]: the items alone.
json plainListReply(const ListPage& page);

struct CollectionOptions {
    QString collection;                     // storage name inside the tenant, e.g. "customers"

    // Listing: ?page=1&pageSize=20 (names below), ?search=text over searchFields, and exact filters.
    QString pageParam = QStringLiteral("page");
    QString pageSizeParam = QStringLiteral("pageSize");
    QString searchParam = QStringLiteral("search");
    int defaultPageSize = 20;
    int maxPageSize = 500;
    std::vector<QString> searchFields;
    std::vector<std::pair<QString, QString>> filters;  // query key -> document field
    QString sortField;                                 // empty: order of creation
    bool sortDescending = false;
    std::function<json(const ListPage&)> listReply = pagedListReply;

    // What a create or an edit may bring (core/record_shape.h, a table of server/records/): the body is
    // held to it before anything else looks at it.
    RecordShape members;
    // Checks and completes a document before it is stored. existing is null on create. Return a Response
    // (usually 400) to refuse.
    std::function<std::optional<Response>(Request&, json& doc, const json* existing)> validate;
    // What a stored document looks like on the wire (e.g. fields left out, figures counted from the
    // request's tenant's other records); identity when empty.
    std::function<json(const Request&, const json&)> present;

    // Why a stored document may not be deleted (other documents or the books still count on it: 409 with
    // the reason, nothing removed); none when it may.
    std::function<std::optional<Response>(const Request&, const json& doc)> refuseDelete;

    int createStatus = 200;
    bool allowList = true, allowGet = true, allowCreate = true, allowUpdate = true, allowDelete = true;
    // PATCH basePath/{id} as well, merging as PUT does.
    bool allowPatch = false;
};

// Adds the usual routes of a collection of the caller's tenant below basePath:
//   GET basePath (list), GET basePath/{id}, POST basePath, PUT basePath/{id}, DELETE basePath/{id}, and
//   PATCH basePath/{id} when allowed. PUT and PATCH merge the given top-level keys into the stored document. Created documents get an "id" (a UUID
// unless the body brings a text id that is not taken yet), "createdAt" and "updatedAt". All routes need a
// bearer token and only ever see the token's tenant.
void addCollectionRoutes(ServerContext& ctx, const QString& basePath, CollectionOptions options);

}  // namespace kelvora::server
