#pragma once

// The "Store" tab of the settings screen: the store's details, tax and licence numbers, invoice
// numbering, default discount, terms, logo and signature, all sent with one "Save Settings"; on the
// same page the GST slab editor, the e-invoice and e-way bill sections (saved on their own) and the
// choices of this machine (printer type, dot-matrix printer, master data in billing), stored at once.

#include "features/settings/models/settings_models.h"
#include "features/settings/widgets/logo_signature_cards.h"

#include <QCoro/QCoroTask>

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace kelvora {

class FormField;
class InvoicePreviewBox;
class ProviderContainer;
class StoreSettingsNotifier;
class SwitchRow;

struct StoreSettingsTabOptions {
    ImagePicker imagePicker = desktopImagePicker();
};

class StoreSettingsTab : public QWidget {
    Q_OBJECT
public:
    StoreSettingsTab(ProviderContainer& scope, QWidget* parent, StoreSettingsTabOptions options = {});

    // Fills the form from the settings, once in the life of the tab.
    void populate(const StoreSettingsResponse& settings);
    // The request "Save Settings" sends for what the form holds now.
    UpdateStoreSettingsRequest buildRequest() const;
    // Validates, brings the signature up to date and saves; true when the server took the settings.
    QCoro::Task<bool> save();

    FormField* field(const QString& member) const;
    InvoicePreviewBox* invoicePreview() const { return m_preview; }
    LogoCard* logoCard() const { return m_logo; }
    SignatureCard* signatureCard() const { return m_signature; }

private:
    void refresh();
    void buildForm();
    void updatePreview();
    void fillTextFields(const StoreSettingsResponse& settings);

    ProviderContainer& m_scope;
    StoreSettingsTabOptions m_options;
    QPointer<StoreSettingsNotifier> m_store;
    bool m_populated = false;

    QStackedLayout* m_pages;
    QWidget* m_loadingPage;
    QWidget* m_errorPage;
    QLabel* m_errorText;
    QWidget* m_formPage = nullptr;
    std::map<QString, FormField*> m_fields;
    InvoicePreviewBox* m_preview = nullptr;
    SwitchRow* m_masterData = nullptr;
    LogoCard* m_logo = nullptr;
    SignatureCard* m_signature = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace kelvora
