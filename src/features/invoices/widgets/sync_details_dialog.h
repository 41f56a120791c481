#pragma once

// The details of one sale waiting in the offline queue: why the server refused it, and the three ways
// out ("Retry Sync", "Load in POS", "Discard"). A view only: the buttons are reported by signals and
// InvoiceSyncActions does the work; "Copy error" is handled here.

#include "core/json_readers.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelvora {

class BusyMark;

// What the dialog shows of a row, read once when it opens.
struct SyncDetails {
    QString queueId;          // localId, else id
    QString invoiceNumber;    // "Pending" when the row has none
    QString status;           // "pending" when the row has none; changes while the dialog is open
    bool failedAtOpening = false;
    double total = 0;
    int itemCount = 0;
    QString date;             // as the list shows it
    QString message;          // syncError, "Unknown error" when absent; changes while open

    static SyncDetails fromRow(const json& row);
};

class SyncDetailsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SyncDetailsDialog(SyncDetails details, QWidget* parent = nullptr);

    const SyncDetails& details() const { return m_details; }
    QString heading() const;
    bool isRetrying() const { return m_retrying; }

    // While retrying the three buttons are disabled and the retry button shows a spinner and "Syncing...".
    void setRetrying(bool retrying);
    // A retry failed: the reason shown, the status "failed", the buttons back.
    void showFailure(const QString& message);

Q_SIGNALS:
    void retryRequested();
    void loadInPosRequested();
    void discardRequested();

private:
    void showDetails();
    void copyError();

    SyncDetails m_details;
    bool m_retrying = false;
    QLabel* m_heading = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_discard = nullptr;
    QPushButton* m_loadInPos = nullptr;
    QPushButton* m_retry = nullptr;
    BusyMark* m_retryBusy = nullptr;
};

} // namespace kelvora
