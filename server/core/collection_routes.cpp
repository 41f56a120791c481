/*
 * Turns one CollectionOptions into the HTTP routes of a tenant's collection. The handlers share
 * one read-only copy of the options and take the storage scope from request.tenantId(), not from
 * the path or body. Writes read, check and store inside one store transaction, with validate
 * running before the timestamps are set, and documents pass through present on their way out. The
 * handlers keep a reference to ctx.store, so the store must outlive the router.
 */
#include "core/server_clock.h"
#include "core/collection_routes.h"

#include "core/document_store.h"
#include "core/router.h"
#include "core/server_context.h"

#include <QDateTime>

#include <memory>
#include <stdexcept>

namespace kelvora::server {

namespace {

std::string nowIso()
{
    return serverNowUtc().toString(Qt::ISODateWithMs).toStdString();
}

json presented(const CollectionOptions& options, const Request& request, const json& doc)
{
    return options.present ? options.present(request, doc) : doc;
}

Response notFound()
{
    return Response::error(404, QStringLiteral("Not found"));
}

}  // namespace

json pagedListReply(const ListPage& page)
{
    // Rounds up: 41 documents at 20 a page give (41 + 19) / 20 = 3 pages, 40 give 2 and none give
    // 0. The guard avoids a division by zero for a default ListPage.
    const qint64 totalPages = page.pageSize > 0 ? (page.totalCount + page.pageSize - 1) / page.pageSize : 0;
    return json{{"items", page.items},
                {"totalCount", page.totalCount},
                {"page", page.page},
                {"pageSize", page.pageSize},
                {"totalPages", totalPages}};
}

json plainListReply(const ListPage& page)
{
    return json(page.items);
}

void addCollectionRoutes(ServerContext& ctx, const QString& basePath, CollectionOptions given)
{
    // The handlers run long after this call returns, so they hold the options through a shared
    // pointer instead of referring to the parameter.
    const auto options = std::make_shared<const CollectionOptions>(std::move(given));
    const QString itemPath = basePath + QStringLiteral("/{id}");
    DocumentStore& store = ctx.store;
    // A collection that takes creates or edits names what they may bring.
    if ((options->allowCreate || options->allowUpdate || options->allowPatch) && options->members.empty())
        throw std::logic_error("a collection that takes records names their members: " + basePath.toStdString());
    // POST, PUT and PATCH get the same rule, so an edit may bring the same members as a create.
    const BodyRule body = BodyRule::record(options->members);

    if (options->allowList) {
        ctx.router.get(basePath, Access::Tenant, [&store, options](Request& request) {
            ListQuery query;
            // A filter applies as soon as its key is in the query, even with an empty value; keys
            // not listed in filters are ignored.
            for (const auto& [key, field] : options->filters) {
                if (request.query.hasQueryItem(key))
                    query.equals.emplace_back(field, request.queryValue(key));
            }
            // A search of blanks alone becomes empty, which list() treats as no search.
            query.search = request.queryValue(options->searchParam).trimmed();
            query.searchFields = options->searchFields;
            query.sortField = options->sortField;
            query.descending = options->sortDescending;
            ListPage page;
            // The reply reports the size after the cap: with a maxPageSize of 500, a request for
            // 1000 gets pageSize 500 and a totalPages worked out from that.
            page.page = positive(request.queryValue(options->pageParam), 1);
            page.pageSize = std::min(positive(request.queryValue(options->pageSizeParam), options->defaultPageSize),
                                     options->maxPageSize);
            // Pages count from 1, so page 3 of 20 starts at offset 40. Widening before the
            // multiplication keeps a huge page number from overflowing int.
            query.offset = qint64(page.page - 1) * page.pageSize;
            query.limit = page.pageSize;
            ListResult found = store.list(request.tenantId(), options->collection, query);
            page.totalCount = found.total;
            for (const json& doc : found.items)
                page.items.push_back(presented(*options, request, doc));
            return Response::ofJson(options->listReply(page));
        });
    }
    if (options->allowGet) {
        ctx.router.get(itemPath, Access::Tenant, [&store, options](Request& request) {
            const auto doc = store.get(request.tenantId(), options->collection, request.param(QStringLiteral("id")));
            return doc ? Response::ofJson(presented(*options, request, *doc)) : notFound();
        });
    }
    if (options->allowCreate) {
        ctx.router.post(basePath, Access::Tenant, body, [&store, options](Request& request) {
            auto doc = request.jsonObject();
            if (!doc)
                return Response::error(400, QStringLiteral("Invalid request body"));
            // A refusal returned from the body still ends this transaction with a commit; only an
            // exception rolls it back. A validate that writes to the store before refusing must
            // reckon with that.
            return store.transaction([&] {
                QString id = textField(*doc, "id");
                // put() replaces a document that has the same id, so a taken id is swapped for a
                // new one to keep a create from overwriting an existing record.
                if (id.isEmpty() || store.get(request.tenantId(), options->collection, id))
                    id = DocumentStore::newId();
                (*doc)["id"] = toStd(id);
                // validate sees the final id and may change the document; the null third argument
                // marks a create.
                if (options->validate) {
                    if (auto refusal = options->validate(request, *doc, nullptr))
                        return *refusal;
                }
                // One reading serves both fields, so they are equal on a new document. Values from
                // the body or from validate are overwritten.
                const std::string now = nowIso();
                (*doc)["createdAt"] = now;
                (*doc)["updatedAt"] = now;
                const json stored = store.put(request.tenantId(), options->collection, id, std::move(*doc));
                return Response::ofJson(presented(*options, request, stored), options->createStatus);
            });
        });
    }
    if (options->allowUpdate || options->allowPatch) {
        const auto update = [&store, options](Request& request) {
            auto changes = request.jsonObject();
            if (!changes)
                return Response::error(400, QStringLiteral("Invalid request body"));
            return store.transaction([&] {
                const QString id = request.param(QStringLiteral("id"));
                const auto existing = store.get(request.tenantId(), options->collection, id);
                if (!existing)
                    return notFound();
                // The merge works on a copy, so validate can compare old and new. It is shallow:
                // an edit bringing {"address": {"city": "X"}} replaces the whole address, and a
                // null is stored as null instead of removing the key.
                json doc = *existing;
                for (const auto& [key, value] : changes->items()) {
                    // These two keys are skipped without an error: the path decides the id, and
                    // the time of creation stays as stored.
                    if (key != "id" && key != "createdAt")
                        doc[key] = value;
                }
                if (options->validate) {
                    if (auto refusal = options->validate(request, doc, &*existing))
                        return *refusal;
                }
                // Set after the merge and validate, so an updatedAt sent by the client does not
                // last.
                doc["updatedAt"] = nowIso();
                const json stored = store.put(request.tenantId(), options->collection, id, std::move(doc));
                return Response::ofJson(presented(*options, request, stored));
            });
        };
        if (options->allowUpdate)
            ctx.router.put(itemPath, Access::Tenant, body, update);
        if (options->allowPatch)
            ctx.router.patch(itemPath, Access::Tenant, body, update);
    }
    if (options->allowDelete) {
        ctx.router.del(itemPath, Access::Tenant, [&store, options](Request& request) {
            return store.transaction([&] {
                const QString id = request.param(QStringLiteral("id"));
                // The document is read first only when there is a hook to show it to; otherwise
                // the result of remove() is enough to tell a missing one.
                if (options->refuseDelete) {
                    const auto existing = store.get(request.tenantId(), options->collection, id);
                    if (!existing)
                        return notFound();
                    if (auto refusal = options->refuseDelete(request, *existing))
                        return *refusal;
                }
                if (!store.remove(request.tenantId(), options->collection, id))
                    return notFound();
                return Response::message(QStringLiteral("Deleted"));
            });
        });
    }
}

}  // namespace kelvora::server
