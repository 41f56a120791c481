#include "features/hms/widgets/patient_filter.h"

#include "core/clock.h"

#include <algorithm>

namespace kelvora {

namespace {

// What closes each field in the list's one text; a query holding it is matched field by field.
constexpr QChar kFieldEnd(u'\0');

} // namespace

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
    m_fields.clear();
    m_rowStart.clear();
    m_rowStart.reserve(patients.size() + 1);
    for (const HmsPatientDto& p : patients) {
        hms::PatientSearchKey key = hms::PatientSearchKey::of(p);
        m_rowStart.push_back(m_fields.size());
        for (const QString* field : {&key.firstName, &key.lastName, &key.mrn})
            m_fields += *field + kFieldEnd;
        if (key.phone)
            m_fields += *key.phone + kFieldEnd;
        m_keys.push_back(std::move(key));
    }
    m_rowStart.push_back(m_fields.size());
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
    const auto keep = [this](int r) {
        if (hms::registeredWithin(m_keys[size_t(r)].createdAt, m_registered, m_now))
            m_kept.push_back(r);
    };
    if (m_query.isEmpty() || m_query.contains(kFieldEnd)) {
        for (int r = 0; r < rows; ++r)
            if (hms::matchesQuery(m_keys[size_t(r)], m_query))
                keep(r);
    } else {
        // Each place the query stands in the text is inside one field (it cannot hold a field's end): the
        // patient whose fields hold it is kept, and the scan goes on from the next patient's.
        for (qsizetype from = 0, at; (at = m_fields.indexOf(m_query, from)) >= 0;) {
            const int r = int(std::upper_bound(m_rowStart.begin(), m_rowStart.end(), at) - m_rowStart.begin()) - 1;
            if (r >= rows)
                break;
            keep(r);
            from = m_rowStart[size_t(r) + 1];
        }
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
