#pragma once

// The public catalogue's cart: quantities by medicine in the order the medicines were first added (one
// removed and added again goes last); an entry exists only while its quantity is 1 or more.

#include "features/catalog/models/catalog_models.h"

#include <QString>

#include <utility>
#include <vector>

namespace kelvora {

class PublicCart {
public:
    void add(const QString& medicineId);
    void remove(const QString& medicineId);
    void clear() { m_entries.clear(); }

    qint64 quantity(const QString& medicineId) const;
    qint64 totalItems() const;
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<std::pair<QString, qint64>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, qint64>> m_entries;
};

// A row of the order under review. A medicine the catalogue no longer lists is shown as "No longer
// available", priced 0 and left out of the order.
struct CartLine {
    QString medicineId;
    QString name;
    qint64 quantity = 0;
    double unitPrice = 0;
    bool available = true;

    double total() const { return unitPrice * double(quantity); }
};

std::vector<CartLine> cartLines(const PublicCart& cart, const std::vector<CatalogItemDto>& catalogue);
double cartTotal(const std::vector<CartLine>& lines);

// The order of the lines still available, with the typed texts trimmed (empty notes none).
PlaceCustomerOrderRequest orderRequest(const QString& name, const QString& phone, const QString& notes,
                                       const std::vector<CartLine>& lines);

} // namespace kelvora
