#pragma once

#include <QString>
#include <QStringList>

namespace kelvora {

struct AppConstants {
    // Units of sale from smallest to largest; compared with exact letter case.
    static const QStringList& unitOrder();

    // True exactly when both units are in the order and `a` stands after `b`.
    static bool isLargerUnit(const QString& a, const QString& b);
};

} // namespace kelvora
