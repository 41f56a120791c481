#pragma once

// The patients of the hospital's list narrowed on this machine: a query over first name, last name,
// record number and phone (lower-cased, not trimmed) and a registration filter ("All", "Today",
// "This Week"), the list's order kept. Each patient's search fields are lower-cased once per list.

#include "features/hms/models/hms_desk_rules.h"

#include <QSortFilterProxyModel>

#include <vector>

namespace kelvora {

class PatientFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit PatientFilter(QObject* parent = nullptr);

    // The search fields of the source's rows, in its order; set with each new list.
    void setPatients(const std::vector<HmsPatientDto>& patients);
    // The query as typed; lower-cased here.
    void setQuery(const QString& typed);
    void setRegistered(const QString& filter);
    QString registered() const { return m_registered; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::vector<hms::PatientSearchKey> m_keys;
    QString m_query;
    QString m_registered = hms::filterAll;
    QDateTime m_now;
};

} // namespace kelvora
