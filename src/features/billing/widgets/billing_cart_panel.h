#pragma once

// The cart of a counter page: "Cart is empty" while it holds nothing, else the scrolling column of its
// lines (CartLineViews), kept in step with the billing state by showState().
//
//   Wide     the desktop counter: a hint under "Cart is empty", lines on the page's own background.
//   Compact  the one-column counter: a larger empty mark, lines on grey, no sideways scrolling.

#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace kelvora {

class BillingNotifier;
class CartLineViews;

class BillingCartPanel : public QWidget {
    Q_OBJECT
public:
    enum class Layout { Wide, Compact };

    // `stockUpdate` runs with a line's id when the line asks for more stock.
    BillingCartPanel(BillingNotifier& billing, Layout layout, std::function<void(const QString& lineId)> stockUpdate,
                     QWidget* parent = nullptr);
    ~BillingCartPanel() override;

    void showState();

private:
    BillingNotifier& m_billing;
    QWidget* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    std::unique_ptr<CartLineViews> m_lines;
};

} // namespace kelvora
