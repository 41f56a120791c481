#pragma once

// The dialog around a party form (a customer's or a supplier's): the title, the form in a scroll area,
// "Cancel" and the save button ("Add", or "Update" when editing), which shows "…" and is off while a
// save runs. The dialog of each party fills the form, builds its request and saves it.

#include "widgets/party_form/party_form.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QPushButton;
class QScrollArea;

namespace kelvora {

class PartyFormDialog : public QDialog {
    Q_OBJECT
public:
    // `party`: "customer" or "supplier", the start of the object names ("customerFormDialog",
    // "customerFormSave", ...). `title`: "Add Customer", "Edit Supplier", ...
    PartyFormDialog(const QString& party, const QString& title, bool editing, const PartyFormOptions& options,
                    ApiClient& api, QWidget* parent);

    PartyForm& form() const { return *m_form; }
    QPushButton* saveButton() const { return m_save; }
    bool isEditing() const { return m_editing; }

protected:
    // Runs when the save button is pressed.
    virtual QCoro::Task<void> save() = 0;
    void showBusy(bool busy);
    // Checks the form; on a failure brings the first failed field into view and gives it the focus.
    bool checkForm();

private:
    bool m_editing;
    PartyForm* m_form = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_save = nullptr;
};

// A date of a form as the request carries it: midnight local time of the day.
std::optional<QDateTime> partyFormMoment(std::optional<QDate> date);
// The day of a date the server sent; none for none.
std::optional<QDate> partyFormDay(const std::optional<QDateTime>& moment);

} // namespace kelvora
