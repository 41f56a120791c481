#include "services/local_db/invoice_queue.h"

namespace kelvora::localdb {

double listedTotal(const json& invoice)
{
    double sum = 0.0;
    const json* items = jsonField(invoice, "items");
    if (!items || !items->is_array())
        return sum;
    for (const json& item : *items) {
        if (!item.is_object())
            continue;
        const double line = readDouble(item, "quantity") * readDouble(item, "unitPrice") - readDouble(item, "discountAmount");
        sum += line + line * readDouble(item, "gstPercent") / 100.0;
    }
    return sum;
}

} // namespace kelvora::localdb
