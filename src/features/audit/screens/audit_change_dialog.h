#pragma once

// One audit entry in full: its time, action, record and user, and its record's fields before and after,
// field by field (a modification lists only the fields that changed).

#include "features/audit/models/audit_log.h"

#include <QDialog>

class QTableWidget;

namespace kelvora {

class AuditChangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit AuditChangeDialog(const AuditLog& entry, QWidget* parent = nullptr);

    // Opens the dialog over `parent`; it deletes itself when closed.
    static AuditChangeDialog* launch(const AuditLog& entry, QWidget* parent);

    // The comparison table; null when the entry has no fields ("No data recorded for this event.").
    QTableWidget* table() const { return m_table; }

private:
    QTableWidget* m_table = nullptr;
};

} // namespace kelvora
