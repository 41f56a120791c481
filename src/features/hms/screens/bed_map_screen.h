#pragma once

// The hospital's live bed map: five counters (total, available, occupied, cleaning, wards; the first four
// set the status filter), a search over bed, patient, doctor and ward name, ward type chips, and the beds
// grouped by ward or in one flat grid. From a card the user admits, transfers or discharges a patient, or
// marks a cleaned bed ready; the header opens the ward set-up. It shows the hospital holder's ward list
// and redraws whenever that list is loaded again, by whichever screen.

#include "features/hms/logic/bed_map_view.h"
#include "features/hms/providers/hms_provider.h"
#include "features/hms/widgets/bed_cards.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelvora {

class FilterChips;
class KpiCard;
class LoadStateStack;
class ProviderContainer;

class BedMapScreen : public QWidget {
    Q_OBJECT
public:
    explicit BedMapScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    BedMapScreen(HmsNotifier& hms, HmsService& service, QWidget* parent = nullptr);
    ~BedMapScreen() override;

    // A back button that closes the screen: for the bed map opened over another screen.
    void setShowsBack(bool shows);

    const hms::BedMapView& view() const { return m_view; }
    hms::BedCardView* cards() const { return m_cards; }
    bool grouped() const { return m_grouped; }

    // What a card's button does.
    void act(hms::BedRef bed, hms::BedAction action);
    QCoro::Task<void> markBedAvailable(BedDto bed);
    void openWardConfiguration();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showState();
    void setFilters(const hms::BedFilters& filters);
    void setGrouped(bool grouped);
    void toggleStatus(const QString& status);
    void redraw();
    QString currentBedId() const;
    void reshowCards(const QString& keep);

    HmsNotifier& m_hms;
    HmsService& m_service;
    hms::BedMapView m_view;
    int m_shownRevision = -1;
    bool m_grouped = true;
    bool m_firstShown = false;
    QSet<QString> m_marking; // beds whose Mark as Ready runs

    QPushButton* m_back = nullptr;
    KpiCard* m_kpis[5] = {};
    QLineEdit* m_search = nullptr;
    FilterChips* m_types = nullptr;
    QToolButton* m_groupedButton = nullptr;
    QToolButton* m_flatButton = nullptr;
    LoadStateStack* m_body = nullptr;
    QStackedWidget* m_pages = nullptr;
    hms::BedCardView* m_cards = nullptr;
};

} // namespace kelvora
