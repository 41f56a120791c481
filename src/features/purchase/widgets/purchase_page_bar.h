#pragma once

// The app bar of the purchase pages opened over the window (the entry page, the scan verification): a
// white bar with a back arrow at the left; the page adds its title and controls to the row.

#include <QString>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace kelvora {

struct PurchasePageBar {
    QWidget* bar = nullptr;
    QHBoxLayout* row = nullptr; // holds the back arrow; the page adds the rest
};

// A page's column (no margins, no spacing) over `page`, and its bar named `name` at the top of it.
QVBoxLayout* purchasePageColumn(QWidget* page);
PurchasePageBar purchasePageBar(QWidget* page, const QString& name, std::function<void()> back);

} // namespace kelvora
