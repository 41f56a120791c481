#pragma once

// The small helpers the routes of the pharmacy's documents (sales, purchases, challans) share: a number
// member of a document, an amount to the paisa, a page parameter, the moment as documents keep it and
// the next number of a tenant's series.

#include "core/document_store.h"
#include "core/http.h"
#include "core/server_clock.h"
#include "core/server_context.h"

#include <QDateTime>
#include <QString>

#include <cmath>
#include <string>

namespace kelvora::server {

// The number `key` of a document; `fallback` when it has none (or holds something else).
inline double num(const json& doc, const char* key, double fallback = 0.0)
{
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number())
        return fallback;
    return it->get<double>();
}

// An amount rounded to the paisa.
inline double money(double v) { return std::round(v * 100.0) / 100.0; }

// A page parameter (page, pageSize): the whole number above 0 it gives, else `fallback`.
inline int positive(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

// Now, as the documents keep their moments: UTC with milliseconds and "Z".
inline std::string nowIso() { return toStd(serverNowUtc().toString(Qt::ISODateWithMs)); }

// The next number of a series kept per tenant under the store's meta value `key`.
inline int nextInSeries(ServerContext& ctx, const QString& key)
{
    const int next = ctx.store.meta(key).toInt() + 1;
    ctx.store.setMeta(key, QString::number(next));
    return next;
}

}  // namespace kelvora::server
