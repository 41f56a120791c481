#include "features/hms/widgets/patient_filter.h"

#include "core/clock.h"

namespace kelvora {

PatientFilter::PatientFilter(QObject* parent) : QAbstractTableModel(parent) {}

void PatientFilter::setSourceModel(QAbstractItemModel* source)
{
    m_source = source;
    connect(source, &QAbstractItemModel::modelReset, this, &PatientFilter::refilter);
    connect(source, &QAbstractItemModel::dataChanged, this, [this] {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    refilter();
}

void PatientFilter::setPatients(const std::vector<HmsPatientDto>& patients)
{
    m_keys.clear();
    m_keys.reserve(patients.size());
    for (const HmsPatientDto& p : patients)
        m_keys.push_back(hms::PatientSearchKey::of(p));
    m_now = Clock::now();
    refilter();
}

void PatientFilter::setQuery(const QString& typed)
{
    const QString lowered = typed.toLower();
    if (lowered == m_query)
        return;
    m_query = lowered;
    refilter();
}

void PatientFilter::setRegistered(const QString& filter)
{
    if (filter == m_registered)
        return;
    m_registered = filter;
    m_now = Clock::now();
    refilter();
}

void PatientFilter::refilter()
{
    beginResetModel();
    m_kept.clear();
    const int rows = m_source ? std::min(m_source->rowCount(), int(m_keys.size())) : 0;
    for (int r = 0; r < rows; ++r) {
        const hms::PatientSearchKey& key = m_keys[size_t(r)];
        if (hms::matchesQuery(key, m_query) && hms::registeredWithin(key.createdAt, m_registered, m_now))
            m_kept.push_back(r);
    }
    endResetModel();
}

int PatientFilter::sourceRow(int row) const { return row >= 0 && row < int(m_kept.size()) ? m_kept[size_t(row)] : -1; }

int PatientFilter::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_kept.size()); }

int PatientFilter::columnCount(const QModelIndex& parent) const { return parent.isValid() || !m_source ? 0 : m_source->columnCount(); }

QVariant PatientFilter::data(const QModelIndex& index, int role) const
{
    const int row = sourceRow(index.row());
    return row < 0 || !m_source ? QVariant() : m_source->data(m_source->index(row, index.column()), role);
}

QVariant PatientFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

} // namespace kelvora
