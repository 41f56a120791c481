/*
 * Reads catalogue records out of server replies, writes orders as request bodies and cleans up
 * typed prices and descriptions. Each reader throws at the first member that does not fit, so a
 * caller holds a complete record or none at all. The writers nest: a request asks each of its
 * items for its own object.
 */
#include "features/catalog/models/catalog_models.h"

#include "core/typed_number.h"

namespace kelvora {

CatalogDto CatalogDto::fromJson(const json& j)
{
    if (!j.is_object())
        throw std::runtime_error("a catalogue is not an object");
    CatalogDto c;
    c.id = requiredText(j, "id");
    c.name = requiredText(j, "name");
    c.description = strictOptText(j, "description");
    // Read for the check alone: the record keeps no such flag, yet a reply without it is refused.
    requiredFlag(j, "isActive");
    return c;
}

CatalogItemDto CatalogItemDto::fromJson(const json& j)
{
    if (!j.is_object())
        throw std::runtime_error("a catalogue line is not an object");
    CatalogItemDto item;
    item.id = requiredText(j, "id");
    item.medicineId = requiredText(j, "medicineId");
    item.medicineName = requiredText(j, "medicineName");
    item.genericName = strictOptText(j, "genericName");
    item.manufacturerName = strictOptText(j, "manufacturerName");
    item.sellingPrice = requiredNumber(j, "sellingPrice");
    item.customPrice = strictOptNumber(j, "customPrice");
    item.displayPrice = strictOptNumber(j, "displayPrice");
    item.stockQuantity = requiredNumber(j, "stockQuantity");
    requiredFlag(j, "isActive");
    return item;
}

json OrderItemDto::toJson() const
{
    return json{{"medicineId", ss(medicineId)}, {"quantity", quantity}};
}

json PlaceCustomerOrderRequest::toJson() const
{
    // Made an array at once, so an order without items is written as [] and not as null.
    json items = json::array();
    for (const OrderItemDto& item : this->items)
        items.push_back(item.toJson());
    return json{{"customerName", ss(customerName)},
                {"customerPhone", ss(customerPhone)},
                {"notes", jsonTextOrNull(notes)},
                {"items", std::move(items)}};
}

std::optional<double> specialPriceFrom(const QString& typed)
{
    const std::optional<double> value = typedNumber(typed);
    // A typed 0 passes and stays a price, distinct from none.
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

std::optional<QString> descriptionFrom(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace kelvora
