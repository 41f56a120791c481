#pragma once

// The reception's list: one row per registered patient with the state of today's appointment, as one
// model and a delegate that paints the row (badge with record number and token, name, phone and doctor,
// status pill).

#include "features/hms/providers/hms_provider.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>

namespace kelvora {

// What a row shows, worked out from the patient and today's first appointment of that patient.
struct ReceptionRow {
    QString patientId;
    QString fullName;
    QString badge;             // record number as the badge writes it
    int token = 0;             // shown as "Token #n" when above 0
    QString subtitle;          // phone and doctor joined by " • "
    QString status;            // the appointment's, "No Appointment" without one
    std::optional<QString> appointmentId; // none when the patient has no appointment today (or it has no id)

    static ReceptionRow of(const HmsPatientDto& patient, const HmsAppointmentDto* appointment);
};

class ReceptionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Takes the state's lists; rows are made when first asked for.
    void setLists(std::vector<HmsPatientDto> patients, const std::vector<HmsAppointmentDto>& appointments);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    ReceptionRow row(int index) const;

private:
    std::vector<HmsPatientDto> m_patients;
    QHash<QString, HmsAppointmentDto> m_firstAppointment; // by patient id
};

class ReceptionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 72;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kelvora

Q_DECLARE_METATYPE(kelvora::ReceptionRow)
