#pragma once

// The cart's line views in a column, kept in step with the billing state: one view per cart line in the
// cart's order (the newest on top carries the highest number), views of lines still in the cart kept
// with their half-typed input, others removed; a line the state asks to focus gets its quantity field
// focused once.

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace kelvora {

class BillingCartItemWidget;
class BillingNotifier;

class CartLineViews {
public:
    // `column` holds the views (with a stretch at its end); `host` owns this object and is the parent
    // widget of new views. `stockUpdate` runs with a line's id when the line asks for more stock.
    CartLineViews(BillingNotifier& billing, QVBoxLayout* column, QWidget* host,
                  std::function<void(const QString& lineId)> stockUpdate);

    void show();

private:
    BillingNotifier& m_billing;
    QVBoxLayout* m_column;
    QWidget* m_host;
    std::function<void(const QString&)> m_stockUpdate;
    QHash<QString, QPointer<BillingCartItemWidget>> m_views;
};

} // namespace kelvora
