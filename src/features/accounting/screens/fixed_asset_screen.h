#pragma once

// The register of fixed assets: code, name, category, purchase date, cost, depreciation so far, book
// value and status, with "Depreciate" on active assets and "Add Asset". The server works out every
// depreciation and book value; the screen asks for one period at a time and shows the register again.
// A "Depreciate" whose request is on its way takes no second click for that asset. A load that fails
// leaves the register as it was and says "Error loading assets: " and why.

#include "features/accounting/models/advanced_records.h"
#include "widgets/floating_button.h"

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QSet>
#include <QWidget>

#include <vector>

class QLineEdit;
class QPushButton;

namespace kelvora {

class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;

// "Add Fixed Asset": six fields; Save sends the asset and closes once the server has it; while it is sent
// Save is off and a second save sends nothing. A number that does not read, or a refusal, keeps the
// dialog open with what was typed and says why.
class FixedAssetDialog : public QDialog {
    Q_OBJECT
public:
    FixedAssetDialog(ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* field(int i) const { return m_fields[i]; } // in the order of the form
    QPushButton* saveButton() const { return m_save; }
    void save();

private:
    QCoro::Task<void> send(json body);

    ProviderContainer& m_container;
    QLineEdit* m_fields[6] = {};
    QPushButton* m_save = nullptr;
    bool m_saving = false;
};

class FixedAssetScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int actionsColumn = 8;

    explicit FixedAssetScreen(ProviderContainer& container, QWidget* parent = nullptr);

    LoadStateStack* body() const { return m_body; }
    TextTableModel* table() const { return m_rows; }
    TextTableView* tableView() const { return m_view; }
    FloatingButton* addButton() const { return m_add; }
    const std::vector<FixedAsset>& assets() const { return m_assets; }

    void depreciate(int row);
    FixedAssetDialog* showAddDialog();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runDepreciation(QString id);
    void fill();

    ProviderContainer& m_container;
    LoadStateStack* m_body = nullptr;
    TextTableModel* m_rows = nullptr;
    TextTableView* m_view = nullptr;
    FloatingButton* m_add = nullptr;
    std::vector<FixedAsset> m_assets;
    QSet<QString> m_depreciating;
    int m_generation = 0;
};

} // namespace kelvora
