#pragma once

// The panel that slides in from the right edge of the inventory screen and lists, from the page the
// inventory list has loaded, the medicines low in stock and those expiring or expired, in two tabs. It
// follows the list: a refresh, another page or another filter changes what it shows at once. Membership
// is the server's flags; only the "Expires in ..." line is worked out here, from the expiry and the clock.
// A click beside the panel closes it.

#include "features/inventory/providers/inventory_page_cache.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QPropertyAnimation;
class QTabWidget;

namespace kelvora {

class HolderFollower;
class ProviderContainer;
struct InventoryState;

// Whole periods of 24 hours from `now` to `expiry`, cut toward zero (36 hours ahead: 1; 10 hours past: 0).
qint64 daysToExpiry(const QDateTime& expiry, const QDateTime& now);

// The status line of an expiring entry and whether it is red (else amber); no text without an expiry.
struct ExpiryStatus {
    QString text;
    bool red = false;
};
ExpiryStatus expiryStatus(const std::optional<QDateTime>& expiry, const QDateTime& now);

// How far a low-stock entry's bar is filled: stock over minimum, held to 0..1; empty without a minimum.
double lowStockFill(double stock, double minimum);

// "Stock: 3 / 10 min" of a low-stock entry, and "Stock: 12.0 strip" of an expiring one.
QString lowStockFigures(const MedicineListItemDto& m);
QString expiringStockLine(const MedicineListItemDto& m);

// The entries of one tab.
class AlertListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { LowStock, Expiring };
    AlertListModel(Kind kind, QObject* parent = nullptr) : QAbstractListModel(parent), m_kind(kind) {}

    // Takes, in page order, the medicines of this tab from the page.
    void show(const MedicineRows& page);

    Kind kind() const { return m_kind; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const MedicineListItemDto& medicine(int row) const { return *m_rows.at(size_t(row)); }

private:
    Kind m_kind;
    MedicineRows m_page = noMedicines();
    std::vector<const MedicineListItemDto*> m_rows;
};

class AlertEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int lowStockHeight = 104;
    static constexpr int expiringHeight = 96;

    AlertEntryDelegate(const AlertListModel* model, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintLowStock(QPainter* p, const QRect& card, const MedicineListItemDto& m) const;
    void paintExpiring(QPainter* p, const QRect& card, const MedicineListItemDto& m) const;

    const AlertListModel* m_model;
};

class InventoryAlertsDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxPanelWidth = 380;

    // An overlay over `parent` (kept to its size by the parent), hidden until opened.
    InventoryAlertsDrawer(ProviderContainer& scope, QWidget* parent);

    // Slides the panel in (200 ms).
    void open();
    void close();
    // Puts the panel where its slide ends at once (a picture taken just after opening).
    void finishSlide();
    bool isOpen() const { return isVisible(); }

    QString headerCount() const;
    QTabWidget* tabs() const { return m_tabs; }
    // The tab's model; the expiring tab's is made when that tab is first shown.
    AlertListModel* lowStockModel() const { return m_lowModel; }
    AlertListModel* expiringModel() const { return m_expiringModel; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(const InventoryState& state);
    QWidget* buildTab(AlertListModel*& model, AlertListModel::Kind kind);
    void placePanel();

    ProviderContainer& m_scope;
    HolderFollower* m_follower = nullptr;
    QWidget* m_panel = nullptr;
    QPointer<QPropertyAnimation> m_slide;
    QLabel* m_count = nullptr;
    QTabWidget* m_tabs = nullptr;
    AlertListModel* m_lowModel = nullptr;
    AlertListModel* m_expiringModel = nullptr;
    MedicineRows m_page = noMedicines();
};

} // namespace kelvora
