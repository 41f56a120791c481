#pragma once

#include <QHashFunctions>
#include <QString>

#include <variant>

namespace kelvora {

// Takes a percent of the running amount.
struct PercentageDiscount {
    QString label;
    double percent = 0.0;
    bool operator==(const PercentageDiscount&) const = default;
};

// Takes a fixed rupee amount, limited to the running amount.
struct FlatDiscount {
    QString label;
    double amount = 0.0;
    bool operator==(const FlatDiscount&) const = default;
};

// A line's share of a bill-level rupee discount: computed like a flat one, explained differently.
struct ApportionedDiscount {
    QString label;
    double amount = 0.0;
    bool operator==(const ApportionedDiscount&) const = default;
};

// The closed family of discounts; equal when of the same kind with equal label and value.
using Discount = std::variant<PercentageDiscount, FlatDiscount, ApportionedDiscount>;

const QString& discountLabel(const Discount& d);
// The percent of a percentage discount, the rupee amount of the others.
double discountValue(const Discount& d);
QString discountToString(const Discount& d);
size_t qHash(const Discount& d, size_t seed = 0) noexcept;

} // namespace kelvora
