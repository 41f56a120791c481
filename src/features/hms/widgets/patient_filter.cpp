#include "features/hms/widgets/patient_filter.h"

#include "core/clock.h"

namespace kelvora {

PatientFilter::PatientFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void PatientFilter::setPatients(const std::vector<HmsPatientDto>& patients)
{
    m_keys.clear();
    m_keys.reserve(patients.size());
    for (const HmsPatientDto& p : patients)
        m_keys.push_back(hms::PatientSearchKey::of(p));
    m_now = Clock::now();
    invalidateRowsFilter();
}

void PatientFilter::setQuery(const QString& typed)
{
    const QString lowered = typed.toLower();
    if (lowered == m_query)
        return;
    m_query = lowered;
    invalidateRowsFilter();
}

void PatientFilter::setRegistered(const QString& filter)
{
    if (filter == m_registered)
        return;
    m_registered = filter;
    m_now = Clock::now();
    invalidateRowsFilter();
}

bool PatientFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (sourceRow < 0 || sourceRow >= int(m_keys.size()))
        return false;
    const hms::PatientSearchKey& key = m_keys[size_t(sourceRow)];
    return hms::matchesQuery(key, m_query) && hms::registeredWithin(key.createdAt, m_registered, m_now);
}

} // namespace kelvora
