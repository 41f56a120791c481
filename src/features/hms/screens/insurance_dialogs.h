#pragma once

// The insurance desk's dialogs. Each checks what it holds and gives the body to send; the desk sends it,
// keeps the dialog busy meanwhile, closes it on success and leaves it open with its entries on failure.

#include "features/hms/models/hms_billing_models.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class LabelledField;
class SendButton;

// A titled form with a sending button and a second one ("Cancel" unless told otherwise).
class DeskDialog : public QDialog {
    Q_OBJECT
public:
    DeskDialog(const QString& name, const QString& title, const QString& confirm, QWidget* parent,
               const QString& second = QStringLiteral("Cancel"));
    SendButton* confirmButton() const { return m_confirm; }
    QPushButton* secondButton() const { return m_second; }
    void setBusy(bool busy);
    QVBoxLayout* form() const { return m_form; }

Q_SIGNALS:
    void submitted();
    void secondPressed();

protected:
    QLineEdit* addLine(const QString& caption, const QString& name, const QString& text = {}, QLayout* into = nullptr);
    QComboBox* addChoice(const QString& caption, const QString& name, const QStringList& choices);

private:
    QVBoxLayout* m_form = nullptr;
    SendButton* m_confirm = nullptr;
    QPushButton* m_second = nullptr;
};

// Registers a company (none given) or edits one. Nothing is submitted while the trimmed name or payer
// code is empty.
class CompanyDialog : public DeskDialog {
    Q_OBJECT
public:
    CompanyDialog(const std::optional<InsuranceCompanyDto>& company, QWidget* parent = nullptr);
    // name and code trimmed; tpaName, tpaCode, phone, email, address trimmed or null; isActive.
    json body() const;

private:
    QLineEdit* m_name;
    QLineEdit* m_code;
    QLineEdit* m_tpaCode;
    QLineEdit* m_tpaName;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_address;
    QCheckBox* m_active;
};

// "New Pre-Authorization Request" over the desk's patients and companies.
class PreAuthDialog : public DeskDialog {
    Q_OBJECT
public:
    PreAuthDialog(const std::vector<HmsPatientDto>& patients, const std::vector<InsuranceCompanyDto>& companies, QWidget* parent = nullptr);
    // None while no patient or company is chosen or the amount is not above 0.
    std::optional<json> body() const;

private:
    std::vector<HmsPatientDto> m_patients;
    std::vector<InsuranceCompanyDto> m_companies;
    QComboBox* m_patient;
    QComboBox* m_company;
    QLineEdit* m_policy;
    QLineEdit* m_amount;
    QPlainTextEdit* m_justification;
};

// "Process TPA Pre-Auth Decision": approve with a reference and an amount, or deny.
class PreAuthDecisionDialog : public DeskDialog {
    Q_OBJECT
public:
    PreAuthDecisionDialog(const InsurancePreAuthDto& request, const QDateTime& now, QWidget* parent = nullptr);
    // The approval body: the amount as typed, or the request when the field is left as prefilled or does
    // not read.
    std::optional<json> approval();

private:
    double m_requested;
    QLineEdit* m_reference;
    QLineEdit* m_amount;
};

// "File New TPA Insurance Claim" against one of the desk's invoices.
class ClaimDialog : public DeskDialog {
    Q_OBJECT
public:
    ClaimDialog(const std::vector<PatientInvoiceDto>& invoices, const std::vector<InsuranceCompanyDto>& companies, const QDateTime& now,
                QWidget* parent = nullptr);
    // None while the amount is not above 0.
    std::optional<json> body() const;

private:
    std::vector<PatientInvoiceDto> m_invoices;
    std::vector<InsuranceCompanyDto> m_companies;
    QComboBox* m_invoice;
    QComboBox* m_company;
    QLineEdit* m_reference;
    QLineEdit* m_amount;
};

// The export of one claim for a TPA's portal, with the hospital's TPA id (kept on this machine) and a copy
// to the clipboard.
class TpaExportDialog : public QDialog {
    Q_OBJECT
public:
    TpaExportDialog(InsuranceClaimDto claim, std::vector<InsuranceCompanyDto> companies, QString hospitalName, QString hospitalId,
                    QDateTime now, QWidget* parent = nullptr);
    QString document() const;

Q_SIGNALS:
    void hospitalIdChanged(const QString& id);

private:
    void rebuild();

    InsuranceClaimDto m_claim;
    std::vector<InsuranceCompanyDto> m_companies;
    QString m_hospitalName;
    QDateTime m_now;
    QLineEdit* m_hospitalId;
    QPlainTextEdit* m_text;
};

} // namespace kelvora
