#pragma once

// The manufacturer and category masters as the master data screen manages them: the entries with the
// number of medicines that carry them, the bodies of a create and of a partial update, and a page.

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// Texts take the text form of any value (12 -> "12"; absent or null ""). `isActive` must be a boolean
// and `medicineCount` an integer when present (JsonKindError otherwise); the times read leniently, the
// moment of reading when absent or unreadable.
struct ManufacturerResponse {
    QString id, name, contactPerson, phone, email, address;
    bool isActive = true;
    qint64 medicineCount = 0;
    QDateTime createdAt, updatedAt;

    static ManufacturerResponse fromJson(const json& object);
};

struct CategoryResponse {
    QString id, name, description;
    bool isActive = true;
    qint64 medicineCount = 0;
    QDateTime createdAt, updatedAt;

    static CategoryResponse fromJson(const json& object);
};

// `name` always; each other text only when not empty.
struct AddManufacturerRequest {
    QString name, contactPerson, phone, email, address;
    json toJson() const;
};

// Each member only when set; a set empty text is sent as "" (it clears the field).
struct UpdateManufacturerRequest {
    std::optional<QString> name, contactPerson, phone, email, address;
    std::optional<bool> isActive;
    json toJson() const;
};

struct AddCategoryRequest {
    QString name, description;
    json toJson() const;
};

struct UpdateCategoryRequest {
    std::optional<QString> name, description;
    std::optional<bool> isActive;
    json toJson() const;
};

// One page of a master. `page` is the page the reply says it holds, else the page asked for.
template <class T>
struct PaginatedResult {
    std::vector<T> items;
    qint64 total = 0;
    qint64 page = 1;
    qint64 totalPages = 0;

    // Throws std::runtime_error when the body is no object, `items` is no list of objects, or an entry
    // cannot be read.
    static PaginatedResult fromJson(const json& body, int askedPage);
};

} // namespace kelvora
