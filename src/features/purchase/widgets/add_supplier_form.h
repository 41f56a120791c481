#pragma once

// "Add New Supplier": the particulars of a supplier met while entering a purchase, as a dialog from
// 600 px of window width and as a sheet at the bottom of a narrower window (the sheet asks no e-mail).
// Only the name is required. "Create Supplier" hands the trimmed texts to `create` and closes at once;
// the opener has the supplier created and reports the outcome.

#include "models/supplier.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class AddSupplierForm : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Dialog, Sheet };
    using Create = std::function<void(const SupplierDetails&)>;

    AddSupplierForm(Kind kind, Create create, QWidget* parent = nullptr);

    // The dialog when `window` is at least 600 px wide, else the sheet; deleted when closed.
    static AddSupplierForm* launch(QWidget* window, Create create);

    Kind kind() const { return m_kind; }
    QLineEdit* field(const QString& objectName) const;
    QPushButton* createButton() const { return m_create; }

private:
    void save();

    Kind m_kind;
    Create m_onCreate;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace kelvora
