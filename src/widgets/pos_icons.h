#pragma once

// Small line icons of the counter, drawn here so that they show whatever fonts the computer has.

#include <QColor>
#include <QIcon>

namespace kelvora {

enum class PosIcon {
    Calendar, Person, PersonSearch, Upload, Receipt, Cart, Search, Sync,
    PointOfSale, Edit, Back, Add, Close, Shelf, Warning, TrendUp, Check, Blocked, CreditCard, Wallet,
    Medicine, Cloud, ChevronDown, ChevronUp, Touch, Info
};

QIcon posIcon(PosIcon kind, const QColor& color, int size = 24);

} // namespace kelvora
