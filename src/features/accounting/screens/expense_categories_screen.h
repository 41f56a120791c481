#pragma once

// "Expense Categories": the tenant's categories in a table (Name, Description, Account Code, Status;
// "Active" when the server gives no status), and the "New Category" dialog (Alt+A or the round add
// button) that creates one mapped to an account of the chart. The list loads again whenever the dialog
// closes, whichever way; a failed load keeps the list shown before.

#include "core/json_readers.h"
#include "widgets/floating_button.h"

#include <QDialog>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kelvora {

class AccountAutocomplete;
class ProviderContainer;
class TextTableModel;
class TextTableView;

// "New Category": a name ("Required" when empty), a description and the mapped account. Save sends
// name, description and accountId (null when no account was picked) and closes once the server took
// it; a refusal shows the server's message alone and keeps the dialog with what was typed. One save at
// a time: Save is off while it runs.
class NewExpenseCategoryDialog : public QDialog {
    Q_OBJECT
public:
    NewExpenseCategoryDialog(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLabel* nameProblem() const { return m_nameProblem; }
    QLineEdit* descriptionField() const { return m_description; }
    AccountAutocomplete* accountPicker() const { return m_account; }
    QPushButton* saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

    void save();

private:
    ProviderContainer& m_container;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameProblem = nullptr;
    QLineEdit* m_description = nullptr;
    AccountAutocomplete* m_account = nullptr;
    QString m_accountId;
    QPushButton* m_save = nullptr;
    bool m_saving = false;
};

class ExpenseCategoriesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpenseCategoriesScreen(ProviderContainer& container, QWidget* parent = nullptr);

    TextTableView* table() const { return m_table; }
    TextTableModel* model() const { return m_model; }
    FloatingButton* addButton() const { return m_add; }
    bool isLoading() const;

    // Opens "New Category"; the list loads again when it closes.
    NewExpenseCategoryDialog* showCreateDialog();
    void loadData();

private:
    ProviderContainer& m_container;
    QStackedWidget* m_body = nullptr;
    TextTableModel* m_model = nullptr;
    TextTableView* m_table = nullptr;
    FloatingButton* m_add = nullptr;
    quint64 m_load = 0;
};

} // namespace kelvora
