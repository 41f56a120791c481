#pragma once

// The records of the store's catalogues and of the orders placed from the public catalogue. Catalogue
// records are read strictly: a member missing or of the wrong kind fails the whole reply.

#include "core/json_readers.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

struct CatalogDto {
    QString id;
    QString name;
    std::optional<QString> description;

    static CatalogDto fromJson(const json& j);
};

struct CatalogItemDto {
    QString id;
    QString medicineId;
    QString medicineName;
    std::optional<QString> genericName;
    std::optional<QString> manufacturerName;
    double sellingPrice = 0;
    std::optional<double> customPrice;
    std::optional<double> displayPrice;
    double stockQuantity = 0;

    static CatalogItemDto fromJson(const json& j);

    // The price shown: the display price, else the special price, else the selling price.
    double linePrice() const { return displayPrice.value_or(customPrice.value_or(sellingPrice)); }
};

struct OrderItemDto {
    QString medicineId;
    qint64 quantity = 0;

    json toJson() const;
};

struct PlaceCustomerOrderRequest {
    QString customerName;
    QString customerPhone;
    std::optional<QString> notes; // written as null when none
    std::vector<OrderItemDto> items;

    json toJson() const;
};

// The special price typed for a catalogue line: a number of 0 or more, else none (empty, letters, -5).
std::optional<double> specialPriceFrom(const QString& typed);

// A typed description: trimmed, none when that leaves it empty.
std::optional<QString> descriptionFrom(const QString& typed);

} // namespace kelvora
