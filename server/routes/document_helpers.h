#pragma once

// The small helpers the routes of the pharmacy's documents (sales, purchases, challans) share: the
// moment as documents keep it and the next number of a tenant's series. A document's members are read
// with core/http.h's readers (num, textField, textOf, flagOf), an amount rounded with money.

#include "core/document_store.h"
#include "core/http.h"
#include "core/server_clock.h"
#include "core/server_context.h"

#include <QDateTime>
#include <QString>

#include <cmath>
#include <string>

namespace kelvora::server {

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
