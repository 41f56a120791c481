/*
 * Inline builders of fixed test data: each call returns a fresh store header, JSON object, list of
 * lines or image, so a test may change its own copy freely. Tests spell their expected text from
 * these literals, as the challan tests do with the store's name, phone and GSTIN, so a value
 * changed here must be changed there too.
 */
#pragma once

// Invoices, items and store details for the document tests.

#include "core/json_readers.h"
#include "services/printing/store_header.h"

#include <QBuffer>
#include <QImage>

#include <vector>

namespace kelvora::testing {

inline StoreHeader sampleStore()
{
    StoreHeader store;
    store.name = QStringLiteral("Sree Medicals");
    store.address = QStringLiteral("12 MG Road, Kochi");
    store.drugLicence = QStringLiteral("KL-EKM-123");
    store.foodLicenceNumber = QStringLiteral("11223344556677");
    store.gstNumber = QStringLiteral("32ABCDE1234F1Z5");
    store.phone = QStringLiteral("9847012345");
    store.state = QStringLiteral("Kerala");
    store.stateCode = QStringLiteral("32");
    return store;
}

inline json sampleInvoice()
{
    return json{{"invoiceNumber", "INV-000123"},
                {"createdAt", "2025-04-01T10:00:00"},
                {"customerName", "Asha Menon"},
                {"customerPhone", "9000000001"},
                {"paymentMode", "Cash"},
                {"isPaid", true}};
}

// Lines of three GST rates with names "Medicine 01", "Medicine 02", ...
inline std::vector<json> sampleItems(int count)
{
    static const double rates[] = {12.0, 5.0, 18.0};
    std::vector<json> items;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("Medicine %1").arg(i, 2, 10, QLatin1Char('0'));
        items.push_back(json{{"medicineName", name.toStdString()},
                             {"hsnCode", "3004"},
                             {"saleUnit", "Strip"},
                             {"quantity", 2},
                             {"unitPrice", 50.0},
                             {"gstPercent", rates[(i - 1) % 3]},
                             {"totalPrice", 100.0},
                             {"mrp", 60.0},
                             {"batchNumber", "B" + std::to_string(i)},
                             {"expiryDate", "2026-03-31"}});
    }
    return items;
}

// One line whose grand total is `amount` (no GST, no discount).
inline std::vector<json> itemsTotalling(double amount)
{
    return {json{{"medicineName", "Item"}, {"quantity", 1}, {"unitPrice", amount}, {"gstPercent", 0}}};
}

inline QByteArray pngImage(int width, int height, QColor colour)
{
    // This format has no alpha channel, so the image is opaque whatever alpha the colour carries.
    // A zero width or height makes a null image, which cannot be saved, and the result is then an
    // empty array.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace kelvora::testing
