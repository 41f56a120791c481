#pragma once

// The GSTR-1 tab: the filing banner of the tab's month (from the clock), the month and year pickers, the
// "Preview" of the state holder's period with its progress and failure, the preview's summary and fixed
// tables, and "Download JSON", which fetches the month's file and saves it where the user says.

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class BusyMark;
class HolderFollower;
class ProviderContainer;
struct GstComplianceState;

namespace gst {
class StatusBanner;
}

class Gstr1Tab : public QWidget {
    Q_OBJECT
public:
    explicit Gstr1Tab(ProviderContainer& container, QWidget* parent = nullptr);

    int month() const { return m_month; }
    int year() const { return m_year; }
    gst::StatusBanner* banner() const { return m_banner; }
    QComboBox* monthPicker() const { return m_monthPicker; }
    QComboBox* yearPicker() const { return m_yearPicker; }

private:
    void showBanner();
    void show(const GstComplianceState& state);
    void pickPeriod();
    void downloadJson();

    ProviderContainer& m_container;
    HolderFollower* m_follower = nullptr;
    int m_month;
    int m_year;
    gst::StatusBanner* m_banner = nullptr;
    QComboBox* m_monthPicker = nullptr;
    QComboBox* m_yearPicker = nullptr;
    QPushButton* m_preview = nullptr;
    BusyMark* m_busy = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_errorBox = nullptr;
    QWidget* m_results = nullptr;
    QVBoxLayout* m_resultsColumn = nullptr;
    QString m_shownPeriod; // the preview whose sections are built
    bool m_hasResults = false;
};

} // namespace kelvora
