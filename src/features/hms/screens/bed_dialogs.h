#pragma once

// The three moves of a patient's stay, each a dialog over the bed map given the bed and its ward: admit a
// registered patient under a doctor into an available bed, transfer to another available bed, discharge
// (the server then puts the bed into cleaning). Each sends one request, loads the wards again after the
// server's answer (also after a refusal: it may have changed the beds anyway), and closes with a toast on
// success; a failure keeps the dialog open with its choices.

#include "features/hms/logic/bed_map_view.h"
#include "features/hms/providers/hms_provider.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace kelvora {

class BusyMark;
class SendButton;

// The frame the three share: a title with a line under it and a close button, a body, "Cancel" and the
// confirming button.
class BedDialogFrame : public QDialog {
    Q_OBJECT
public:
    SendButton* confirmButton() const { return m_confirm; }

protected:
    BedDialogFrame(const QString& title, const QString& subtitle, const QString& confirm, const QString& name,
                   int maxWidth, QWidget* parent);
    ~BedDialogFrame() override;
    QVBoxLayout* body() const { return m_body; }

    // Sends the move and loads the wards again after its answer, whatever it was. Done: the dialog closes
    // and `done` shows over the bed map under `doneTitle`. Failed: the dialog stays as it was, its button
    // usable again, with the failure's text under `failedTitle`.
    QCoro::Task<void> send(QCoro::Task<Result<std::optional<AdmissionDto>>> move, HmsNotifier& hms, QString failedTitle,
                           QString doneTitle, QString done);
    // The confirming button usable: not while sending, and as the dialog's choices allow.
    virtual bool canConfirm() const { return true; }
    void updateButton();

    bool m_sending = false;
    QVBoxLayout* m_body = nullptr;
    SendButton* m_confirm = nullptr;
};

class AdmitPatientDialog : public BedDialogFrame {
    Q_OBJECT
public:
    AdmitPatientDialog(BedDto bed, WardDto ward, HmsNotifier& hms, HmsService& service, QWidget* parent = nullptr);
    ~AdmitPatientDialog() override;

    bool isLoadingChoices() const { return m_loading; }
    QComboBox* patientList() const { return m_patients; }
    QComboBox* doctorList() const { return m_doctors; }
    QCoro::Task<void> admit();

private:
    QCoro::Task<void> loadChoices();
    void showChoices();
    bool canConfirm() const override { return !m_patientList.empty(); }

    BedDto m_bed;
    WardDto m_ward;
    HmsNotifier& m_hms;
    HmsService& m_service;
    bool m_loading = true;
    std::vector<HmsPatientDto> m_patientList;
    std::vector<HmsDoctorDto> m_doctorList;
    BusyMark* m_spinner = nullptr;
    QWidget* m_choices = nullptr;
    QComboBox* m_patients = nullptr;
    QComboBox* m_doctors = nullptr;
    QLabel* m_noPatients = nullptr;
    QLabel* m_noDoctors = nullptr;
};

class TransferPatientDialog : public BedDialogFrame {
    Q_OBJECT
public:
    TransferPatientDialog(BedDto bed, WardDto ward, HmsNotifier& hms, HmsService& service, QWidget* parent = nullptr);
    ~TransferPatientDialog() override;

    QComboBox* bedList() const { return m_beds; }
    // The offered beds' ids, in the list's order.
    QStringList candidateIds() const;
    QCoro::Task<void> transfer();

private:
    void showCandidates();
    bool canConfirm() const override { return !m_candidates.empty(); }

    BedDto m_bed;
    HmsNotifier& m_hms;
    HmsService& m_service;
    std::vector<BedDto> m_candidates;
    std::vector<QString> m_candidateWards;
    QComboBox* m_beds = nullptr;
    QLabel* m_none = nullptr;
};

class DischargePatientDialog : public BedDialogFrame {
    Q_OBJECT
public:
    DischargePatientDialog(BedDto bed, WardDto ward, HmsNotifier& hms, HmsService& service, QWidget* parent = nullptr);
    ~DischargePatientDialog() override;

    QCoro::Task<void> discharge();

private:
    BedDto m_bed;
    HmsNotifier& m_hms;
    HmsService& m_service;
};

} // namespace kelvora
