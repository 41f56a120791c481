#pragma once

// The form of one service tariff, new or edited. It saves through the hospital service itself: while
// the request runs its controls are locked; on success it closes and reports `saved`; on failure it stays
// open with everything typed and shows why. An edited tariff keeps its price as stored and a category the
// list does not name, so saving it untouched changes neither.

#include "core/json_readers.h"
#include "features/hms/models/hms_billing_models.h"
#include "features/hms/widgets/master_form_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kelvora {

class ProviderContainer;

class ServiceChargeDialog : public MasterFormDialog {
    Q_OBJECT
public:
    ServiceChargeDialog(ProviderContainer& scope, std::optional<ServiceChargeMasterDto> tariff, QWidget* parent);

    // The request body of what the form holds (the fields already checked).
    json body() const;
    // Checks the fields, showing the messages under them; true when they pass.
    bool validate();
    QCoro::Task<void> save();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* codeField() const { return m_code; }
    QLineEdit* priceField() const { return m_price; }
    QComboBox* categoryBox() const { return m_category; }

Q_SIGNALS:
    // After a successful save, once the dialog has closed: the trimmed name, and whether it was new.
    void saved(const QString& name, bool created);

private:
    ProviderContainer& m_scope;
    std::optional<ServiceChargeMasterDto> m_tariff;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_price = nullptr;
    QComboBox* m_category = nullptr;
    QCheckBox* m_active = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_priceError = nullptr;
};

} // namespace kelvora
