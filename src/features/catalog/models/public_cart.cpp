/*
 * Keeps the cart's quantities and turns them into an order. cartLines joins the cart with the
 * catalogue as it stands now, and cartTotal and orderRequest then work on those lines alone, so
 * the sum shown and the order sent can rest on the same rows.
 */
#include "features/catalog/models/public_cart.h"

#include <QHash>

namespace kelvora {

void PublicCart::add(const QString& medicineId)
{
    for (auto& [id, count] : m_entries)
        if (id == medicineId) {
            ++count;
            return;
        }
    m_entries.emplace_back(medicineId, 1);
}

void PublicCart::remove(const QString& medicineId)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->first == medicineId) {
            // The last unit takes the entry with it: 2 becomes 1, but 1 becomes no entry. Erasing
            // invalidates the iterator, so the loop is left right after.
            if (it->second <= 1)
                m_entries.erase(it);
            else
                --it->second;
            return;
        }
}

qint64 PublicCart::quantity(const QString& medicineId) const
{
    for (const auto& [id, count] : m_entries)
        if (id == medicineId)
            return count;
    return 0;
}

qint64 PublicCart::totalItems() const
{
    qint64 total = 0;
    for (const auto& entry : m_entries)
        total += entry.second;
    return total;
}

std::vector<CartLine> cartLines(const PublicCart& cart, const std::vector<CatalogItemDto>& catalogue)
{
    QHash<QString, const CatalogItemDto*> byMedicine;
    // The map points into the caller's vector, which must stay unchanged while the map is in use.
    // If a medicine is listed twice, the later line wins.
    for (const CatalogItemDto& item : catalogue)
        byMedicine.insert(item.medicineId, &item);
    std::vector<CartLine> lines;
    for (const auto& [id, count] : cart.entries()) {
        // An id not in the map gives a null pointer, the mark of a medicine no longer listed.
        const CatalogItemDto* item = byMedicine.value(id);
        CartLine line;
        line.medicineId = id;
        line.quantity = count;
        line.available = item != nullptr;
        line.name = item ? item->medicineName : QStringLiteral("No longer available");
        line.unitPrice = item ? item->linePrice() : 0;
        lines.push_back(std::move(line));
    }
    return lines;
}

double cartTotal(const std::vector<CartLine>& lines)
{
    double total = 0;
    for (const CartLine& line : lines)
        total += line.total();
    return total;
}

PlaceCustomerOrderRequest orderRequest(const QString& name, const QString& phone, const QString& notes,
                                       const std::vector<CartLine>& lines)
{
    PlaceCustomerOrderRequest request;
    request.customerName = name.trimmed();
    request.customerPhone = phone.trimmed();
    request.notes = descriptionFrom(notes);
    for (const CartLine& line : lines)
        if (line.available)
            request.items.push_back({line.medicineId, line.quantity});
    return request;
}

} // namespace kelvora
