#pragma once

// The settings' "Bulk Import" tab: the kind of records, the template, the file, the import, and the
// outcome of the job (its counts and rejected rows). It keeps nothing of its own: everything is the
// signed-in run's import holder's, so leaving the tab and coming back shows the same job.

#include "features/bulk_import/models/bulk_import_models.h"

#include <QWidget>

#include <map>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace kelvora {

class BulkImportNotifier;
class BusyMark;
class ProviderContainer;
class TextTableModel;
class TextTableView;

class BulkImportScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoByTwoBelow = 450;
    static constexpr int kCardWidth = 160;

    explicit BulkImportScreen(ProviderContainer& scope, QWidget* parent = nullptr);

    BulkImportNotifier& holder() const;
    // The type cards in two rows of two (below 450 px) rather than one wrapping row.
    bool isTwoByTwo() const { return m_twoByTwo; }
    QPushButton* typeCard(const QString& type) const { return m_cards.at(type); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(const BulkImportState& state);
    void placeCards();

    ProviderContainer& m_scope;
    QWidget* m_page = nullptr;
    QScrollArea* m_scroll = nullptr;
    std::map<QString, QPushButton*> m_cards;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_choose = nullptr;
    QWidget* m_fileChipBox = nullptr;
    QLabel* m_fileChip = nullptr; // the name in the chip
    QPushButton* m_import = nullptr;
    QWidget* m_processing = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_results = nullptr;
    QLabel* m_counts[3] = {};
    QLabel* m_skippedNote = nullptr;
    QWidget* m_errorsBox = nullptr;
    TextTableModel* m_errorRows = nullptr;
    TextTableView* m_errorTable = nullptr;
    bool m_twoByTwo = false;
    int m_columns = 0;
};

} // namespace kelvora
