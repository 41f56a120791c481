#pragma once

// The store's public catalogue, shown without signing in: the medicines the store offers as painted
// cards with their prices, a cart filled from them, and the order sent from the "Review Order" sheet with
// the customer's name, phone and an optional note. Its requests carry no token.

#include "features/catalog/models/public_cart.h"
#include "features/catalog/services/catalog_api.h"
#include "widgets/card_list_view.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;

enum class CatalogCardPart { None = CardListView::noPart, Card = CardListView::cardPart, Add, Minus, Plus };

class PublicCatalogModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PublicCatalogModel(const PublicCart* cart, QObject* parent = nullptr) : QAbstractListModel(parent), m_cart(cart) {}

    void show(std::vector<CatalogItemDto> items);
    // The cart changed: the cards repaint.
    void cartChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<CatalogItemDto>& items() const { return m_items; }
    const CatalogItemDto& item(int row) const { return m_items.at(size_t(row)); }
    qint64 quantity(int row) const { return m_cart->quantity(item(row).medicineId); }

private:
    const PublicCart* m_cart;
    std::vector<CatalogItemDto> m_items;
};

class PublicCatalogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 100;

    explicit PublicCatalogDelegate(const PublicCatalogModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    static QRect cardRect(const QRect& item);
    // The add mark, or the minus and plus marks with the quantity between them.
    static QRect addRect(const QRect& item);
    static QRect minusRect(const QRect& item);
    static QRect plusRect(const QRect& item);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const PublicCatalogModel* m_model;
};

// Up and Down move between cards; Enter or + adds one of the current medicine, - takes one off.
class PublicCatalogList : public CardListView {
    Q_OBJECT
public:
    explicit PublicCatalogList(PublicCatalogModel* model, QWidget* parent = nullptr);

Q_SIGNALS:
    void partClicked(int row, kelvora::CatalogCardPart part);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int) const override { return false; }
    void setSpinnerAngle(int) override {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    PublicCatalogModel* m_model;
};

class PublicCatalogScreen : public QWidget {
    Q_OBJECT
public:
    // The store's link name; the base URL is taken once, now, from the server configuration.
    PublicCatalogScreen(ProviderContainer& container, QString slug, QWidget* parent = nullptr);
    ~PublicCatalogScreen() override;

    const PublicCart& cart() const { return m_cart; }
    PublicCatalogModel* model() const { return m_model; }
    PublicCatalogList* list() const { return m_list; }
    QPushButton* cartButton() const { return m_cartButton; }

    QCoro::Task<void> fetchCatalog();
    void addToCart(const QString& medicineId);
    void removeFromCart(const QString& medicineId);
    void showCartSheet();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderCart();
    void placeCartButton();
    void orderPlaced();

    CatalogApi m_api;
    QString m_slug;
    PublicCart m_cart;
    std::vector<CatalogItemDto> m_catalogue;
    LoadStateStack* m_body;
    QWidget* m_emptyPage;
    PublicCatalogModel* m_model;
    PublicCatalogList* m_list;
    QPushButton* m_cartButton;
};

// The "Review Order" sheet: the cart's rows and total, the customer's fields and "Submit Order".
class ReviewOrderSheet : public QDialog {
    Q_OBJECT
public:
    ReviewOrderSheet(std::vector<CartLine> lines, CatalogApi api, QString slug, QWidget* parent);
    ~ReviewOrderSheet() override;

    QCoro::Task<void> submit();

Q_SIGNALS:
    void placed();

private:
    std::vector<CartLine> m_lines;
    CatalogApi m_api;
    QString m_slug;
    bool m_submitting = false;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QPlainTextEdit* m_notes;
    QLabel* m_nameError;
    QLabel* m_phoneError;
    QPushButton* m_submit;
};

} // namespace kelvora
