#pragma once

#include "core/json_readers.h"

#include <QString>

#include <optional>

namespace kelvora {

// A supplier as the purchase form knows it: enough to pick it, show it and send its id.
struct Supplier {
    QString id;
    QString name; // "" when the server sends none
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> gstNumber;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> state;

    // Throws JsonKindError when `id` is missing or is not a text.
    static Supplier fromJson(const json& object);
    // id, name, phone, email, gstNumber, address, city, state in that order; unset values as null.
    json toJson() const;

    // The same supplier: equal ids, whatever the other fields hold.
    friend bool operator==(const Supplier& a, const Supplier& b) { return a.id == b.id; }
};

// The particulars of a new supplier typed into the purchase form's supplier dialog; each may be empty.
struct SupplierDetails {
    QString name;
    QString phone;
    QString email;
    QString gstNumber;
    QString address;
    QString state;
    QString stateCode;
    QString businessName;
    QString aadharNumber;
    QString panNumber;
    QString drugLicenceNumber;
    QString foodLicenceNumber;

    // `name` always, then each other text only when it is not empty, unchanged (not trimmed).
    json toJson() const;
};

// A manufacturer of the purchase line's pick list.
struct ManufacturerItem {
    QString id;
    QString name;

    // Texts as readString reads them; "" when missing.
    static ManufacturerItem fromJson(const json& object);
    friend bool operator==(const ManufacturerItem& a, const ManufacturerItem& b) { return a.id == b.id; }
};

// A category of the purchase line's pick list.
struct CategoryItem {
    QString id;
    QString name;

    static CategoryItem fromJson(const json& object);
    friend bool operator==(const CategoryItem& a, const CategoryItem& b) { return a.id == b.id; }
};

} // namespace kelvora
