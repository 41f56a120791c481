#pragma once

// The hospital module's home: a rail of fifteen destinations on the left and the chosen destination's
// screen on the right, made when chosen and discarded when another is chosen (coming back loads afresh).
// The rail shows its labels when the window is wider than 1200 pixels, until the menu button sets the
// user's choice, which it then keeps.

#include "widgets/navigation_rail.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace kelvora {

class ProviderContainer;

class HmsShellScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideWindow = 1200; // wider than this: the extended rail
    static constexpr int reception = 0;
    static constexpr int patientSearch = 1;
    static constexpr int appointmentQueue = 2;
    static constexpr int doctorDesk = 3;
    static constexpr int bedMap = 4;
    static constexpr int labDashboard = 5;
    static constexpr int labTestMaster = 6;
    static constexpr int otSchedule = 7;
    static constexpr int billing = 8;
    static constexpr int insurance = 9;
    static constexpr int invoices = 10;
    static constexpr int payments = 11;
    static constexpr int nursingStation = 12;
    static constexpr int reports = 13;
    static constexpr int adminSettings = 14;

    static const std::vector<NavigationRail::Destination>& destinations();

    explicit HmsShellScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    // Shows the destination; an index outside the rail shows the reception.
    void navigateTo(int index);
    int selectedIndex() const { return m_index; }
    QWidget* content() const { return m_content; }
    NavigationRail* rail() const { return m_rail; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContent(int index);
    void followWidth();

    ProviderContainer& m_scope;
    NavigationRail* m_rail = nullptr;
    QWidget* m_contentArea = nullptr;
    QPointer<QWidget> m_content;
    int m_index = -1;
    std::optional<bool> m_userExtended;
};

} // namespace kelvora
