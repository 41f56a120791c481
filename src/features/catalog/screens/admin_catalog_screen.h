#pragma once

// The store's catalogues: the list at the left (the first selected when none is), the selected one's
// lines at the right with their prices, and its actions: delete, share the store's public catalogue
// through a messaging app, and add medicines one at a time (with an optional special price) or in bulk
// by a stock filter. After every change the affected list is read again from the server. A reply of
// lines for a catalogue that is no longer selected is dropped.

#include "core/container/request_generation.h"
#include "features/catalog/models/catalog_models.h"
#include "features/catalog/services/catalog_api.h"
#include "features/purchase/widgets/medicine_search_bar.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class ProviderContainer;
class TextTableModel;
class TextTableView;

// The web portal that serves the public catalogue, and the messaging app's click-to-chat address: the
// preferences "catalogPortalUrl" and "clickToChatUrl", else these.
inline constexpr char kDefaultCatalogPortal[] = "https://portal.kelvora.in/";
inline constexpr char kDefaultClickToChat[] = "https://wa.me/";

// "<portal>#/c/<subdomain>" in the message, the message in the `text` parameter of the chat address.
QUrl catalogShareUrl(const QString& portal, const QString& clickToChat, const QString& subdomain);

class AdminCatalogScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminCatalogScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AdminCatalogScreen() override;

    // The medicine search of the picker (tests hand one of their own).
    void setMedicineSearch(MedicineSearchBar::Search search) { m_search = std::move(search); }

    const std::vector<CatalogDto>& catalogs() const { return m_catalogs; }
    const std::optional<CatalogDto>& selected() const { return m_selected; }
    const std::vector<CatalogItemDto>& lines() const { return m_lines; }
    TextTableView* linesView() const { return m_linesView; }

    QCoro::Task<void> fetchCatalogs();
    QCoro::Task<void> fetchItems(QString catalogId);
    QCoro::Task<void> createNewCatalog();
    QCoro::Task<void> deleteCatalog(QString catalogId);
    QCoro::Task<void> showMedicinePicker();
    QCoro::Task<void> removeItem(QString itemId);
    QCoro::Task<void> bulkAdd(QString filter);
    void shareCatalog();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void select(int row);
    void renderCatalogs();
    void renderSelection();
    void renderLines();
    void showError(const QString& message);
    QCoro::Task<std::optional<MedicineListItemDto>> pickMedicine();
    // A change of the selected catalogue's lines (at the path below it), then its lines read again.
    QCoro::Task<void> changeLines(QByteArray method, QStringList below, std::optional<json> body, ApiQuery query,
                                  bool busy, QString failurePrefix, QString success);

    ProviderContainer& m_container;
    CatalogApi m_api;
    MedicineSearchBar::Search m_search;
    std::vector<CatalogDto> m_catalogs;
    std::optional<CatalogDto> m_selected;
    QWidget* m_sidebar = nullptr;
    QBoxLayout* m_head = nullptr; // the catalogue's name beside its actions, or above them when narrow
    std::vector<CatalogItemDto> m_lines;
    bool m_catalogsBusy = true;
    bool m_linesBusy = false;
    RequestGeneration m_itemsTicket;

    QStackedWidget* m_listStack;
    QListWidget* m_list;
    QLabel* m_title;
    QLabel* m_description;
    QWidget* m_actions;
    QStackedWidget* m_bodyStack;
    TextTableModel* m_linesModel;
    TextTableView* m_linesView;
};

} // namespace kelvora
