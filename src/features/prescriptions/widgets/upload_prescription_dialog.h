#pragma once

// Uploading one prescription for one customer: the customer found by name or phone (suggestions per
// keystroke, the newest search's only) and shown as a chip once chosen, the file (an image or a PDF)
// through the open-file dialog, an optional doctor and notes. A customer is required before a file,
// a file before anything is sent. A failed upload keeps everything in place for another try; a
// successful one hands the prescription to `uploaded` and closes.

#include "core/container/request_generation.h"
#include "features/prescriptions/models/prescription_response.h"
#include "models/customer.h"
#include "widgets/file_picker.h"

#include <QCoro/QCoroTask>

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kelvora {

class BusyMark;
class ProviderContainer;

class UploadPrescriptionDialog : public QDialog {
    Q_OBJECT
public:
    // `pickFiles`: the file question's answer in tests; unset, the system's dialog asks.
    UploadPrescriptionDialog(ProviderContainer& container, std::function<void(const PrescriptionResponse&)> uploaded,
                             FilePicker pickFiles = {}, QWidget* parent = nullptr);
    ~UploadPrescriptionDialog() override;

    // The text a chosen suggestion stands for: the name, " - ", the phone.
    static QString customerText(const Customer& customer);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* suggestions() const { return m_suggestions; }
    QPushButton* uploadButton() const { return m_upload; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> search(QString text);
    void showSuggestions(std::vector<Customer> found);
    void choose(int row);
    void clearCustomer();
    void pickFile();
    QCoro::Task<void> submit();
    void showCustomer();
    void placeSuggestions();

    ProviderContainer& m_container;
    std::function<void(const PrescriptionResponse&)> m_uploaded;
    FilePicker m_pickFiles;
    std::optional<Customer> m_customer;
    std::vector<Customer> m_found;
    QString m_filePath;
    QString m_fileName;
    bool m_uploading = false;
    RequestGeneration m_searchGeneration;

    QWidget* m_searchBox;
    QLineEdit* m_search;
    QLabel* m_customerError;
    QListWidget* m_suggestions;
    QWidget* m_chip;
    QLabel* m_chipName;
    QLabel* m_chipPhone;
    QPushButton* m_fileBox;
    QLabel* m_fileIcon;
    QLabel* m_fileText;
    QLineEdit* m_doctor;
    QPlainTextEdit* m_notes;
    QPushButton* m_upload;
    BusyMark* m_busy;
};

} // namespace kelvora
