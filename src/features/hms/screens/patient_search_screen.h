#pragma once

// The patient lookup: the hospital's patient list narrowed here by a query and a registration filter,
// with the count of what is left, a details sheet for a patient, the profile, booking and registration.
// Loads the list when first shown; the loading flag and the error are the shared hospital state's.

#include "features/hms/providers/hms_provider.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class FilterChips;
class FloatingButton;
class LoadStateStack;
class PatientFilter;
class ProviderContainer;
class TextTableModel;
class TextTableView;

class PatientSearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit PatientSearchScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    PatientSearchScreen(HmsNotifier& hms, HmsService& service, QWidget* parent = nullptr);
    ~PatientSearchScreen() override;

    PatientFilter* filter() const { return m_filter; }
    // The patient of a row of the filtered table.
    const HmsPatientDto* patientAt(int filteredRow) const;
    QDialog* openDetails(int filteredRow);
    void openProfile(const QString& patientId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void showCount();
    void openBooking();

    HmsNotifier& m_hms;
    HmsService& m_service;
    std::vector<HmsPatientDto> m_patients; // the rows of the table's model
    QLineEdit* m_search = nullptr;
    FilterChips* m_chips = nullptr;
    LoadStateStack* m_body = nullptr;
    QLabel* m_count = nullptr;
    TextTableModel* m_model = nullptr;
    PatientFilter* m_filter = nullptr;
    TextTableView* m_table = nullptr;
    FloatingButton* m_register = nullptr;
    bool m_firstShown = false;
    bool m_wasLoading = false;
};

// The sheet of one patient's details with "View Profile" and "Book Appointment".
class PatientDetailsSheet : public QDialog {
    Q_OBJECT
public:
    explicit PatientDetailsSheet(const HmsPatientDto& patient, QWidget* parent = nullptr);

Q_SIGNALS:
    void profileChosen();
    void bookingChosen();
};

} // namespace kelvora
