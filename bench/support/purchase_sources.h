#pragma once

// The purchase form's services for benchmarks: empty pick lists and no pending bills, answered at once;
// nothing else is asked.

#include "features/purchase/providers/purchase_form_provider.h"

namespace kelvora::bench {

template <class T>
QCoro::Task<T> answerNow(T value)
{
    co_return value;
}

inline PurchaseFormNotifier::Sources idlePurchaseSources()
{
    PurchaseFormNotifier::Sources s;
    s.suppliers = [] { return answerNow(Result<std::vector<Supplier>>(Success{std::vector<Supplier>{}})); };
    s.categories = [] { return answerNow(Result<std::vector<CategoryItem>>(Success{std::vector<CategoryItem>{}})); };
    s.manufacturers = [] { return answerNow(Result<std::vector<ManufacturerItem>>(Success{std::vector<ManufacturerItem>{}})); };
    s.pendingOcrCount = [] { return answerNow(Result<int>(Success{0})); };
    return s;
}

} // namespace kelvora::bench
