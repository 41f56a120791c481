#pragma once

// The e-invoice and e-way bill sections of the store tab. Each reads and writes its own settings
// through the GST compliance service, apart from the tab's own loading and saving.
//
// The accounts are the administrator's: anyone else sees "Administrators only" and nothing is read. The
// account passwords are secrets: a stored one is never shown back (the field, masked with no way to
// reveal it, takes a new one; left empty it keeps the stored one) and they are never logged. Until the settings have been read the controls stay disabled, and a failed
// read shows its message with "Retry" (a click on a switch must never save empty credentials over the
// stored ones). One section never runs two saves at once: its switches and "Save" wait for the save
// that is running.

#include <QFrame>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace kelvora {

class BusyRing;
class FormField;
class ProviderContainer;
class SwitchRow;

class ComplianceSettingsSection : public QFrame {
    Q_OBJECT
public:
    enum class Kind { EInvoice, EWaybill };

    ComplianceSettingsSection(Kind kind, ProviderContainer& scope, QWidget* parent);

    Kind kind() const { return m_kind; }
    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return m_saving; }


    QCoro::Task<void> loadSettings();
    QCoro::Task<void> save();
    QCoro::Task<void> testConnection();

private:
    void build();
    void refresh();
    void showTestResult(const std::optional<QString>& result);
    void showPasswordHint();

    Kind m_kind;
    ProviderContainer& m_scope;

    bool m_loading = true;
    bool m_loaded = false;
    std::optional<QString> m_loadError;
    bool m_saving = false;
    bool m_testing = false;
    std::optional<QString> m_testResult;  // "success" or the failure text
    QString m_storedPassword;  // as read or last saved; sent again when no new one is typed
    bool m_passwordSaved = false;  // the server keeps one (it may not send it back: an empty field keeps it)

    QStackedLayout* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_panel = nullptr;
    SwitchRow* m_enabled = nullptr;
    QWidget* m_details = nullptr;
    SwitchRow* m_sandbox = nullptr;
    FormField* m_username = nullptr;
    FormField* m_password = nullptr;
    FormField* m_distance = nullptr;
    QComboBox* m_mode = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_save = nullptr;
    QFrame* m_result = nullptr;
    QLabel* m_resultText = nullptr;
    QLabel* m_resultIcon = nullptr;
};

} // namespace kelvora
