#pragma once

// The tenant's stored sales as the figures of the dashboard and the reports read them.

#include "core/http.h"

#include <QDateTime>

#include <vector>

namespace kelvora::server {

struct ServerContext;

struct Sale {
    json doc;
    QDateTime when; // the sale on the tenant's clock (its invoiceDate, else its createdAt)
};

// A stored date or date-time text on the tenant's clock (core/tenant_clock.h); invalid when it does not read.
QDateTime parseStoredTime(const QString& text);

// Every invoice of the tenant that is a sale (no estimates), oldest first.
std::vector<Sale> storedSales(ServerContext& ctx, const QString& tenant);

}  // namespace kelvora::server
