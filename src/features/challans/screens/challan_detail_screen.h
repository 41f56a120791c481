#pragma once

// One outgoing challan, read-only, with Edit, Print, Cancel and Delete while it is active. Opened as a
// page over the main window; it closes itself after a delete.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelvora {

class ChallanDetailNotifier;
struct ChallanDetail;
class LoadStateStack;
class ProviderContainer;
class TextTableModel;

class ChallanDetailScreen : public QWidget {
    Q_OBJECT
public:
    // `edit` opens the challan's form over `over` and runs `closed` when it has gone; without one there is
    // no Edit.
    using EditOpener = std::function<void(const ChallanDetail& challan, QWidget* over, std::function<void()> closed)>;

    ChallanDetailScreen(ProviderContainer& scope, QString challanId, QWidget* parent = nullptr, EditOpener edit = {});

    // Opens the detail as a page over opener's window; `closed` runs when it has gone.
    static void open(ProviderContainer& scope, const QString& challanId, QWidget* opener, std::function<void()> closed,
                     EditOpener edit = {});

private:
    void showState();
    void fill();
    void askCancel();
    void askDelete();
    void print();

    ProviderContainer& m_scope;
    QString m_id;
    ChallanDetailNotifier& m_detail;
    EditOpener m_edit;

    QToolButton* m_editButton = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_cancelButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    LoadStateStack* m_body = nullptr;
    QVBoxLayout* m_sections = nullptr;
    TextTableModel* m_lines = nullptr;
    bool m_busy = false; // a print, cancel or delete runs
};

} // namespace kelvora
