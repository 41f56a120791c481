#pragma once

// The patients of the hospital's list narrowed on this machine: a query over first name, last name,
// record number and phone (lower-cased, not trimmed) and a registration filter ("All", "Today",
// "This Week"), the list's order kept. Each patient's search fields are lower-cased once per list, and
// a change of filter is one reset of the rows kept (a view lays out once instead of once per run of
// rows that comes or goes). The fields of the whole list are also kept one after the other in one
// text, each closed by a character no typed query holds, so that a keystroke is one scan of it rather
// than four searches in strings of their own for each patient (a text all in Latin-1 is kept in one
// byte a character, and read so).

#include "features/hms/models/hms_desk_rules.h"

#include <QAbstractTableModel>

#include <vector>

namespace kelvora {

class PatientFilter : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PatientFilter(QObject* parent = nullptr);

    // The table of the whole list; its rows are the patients given to setPatients, in that order.
    void setSourceModel(QAbstractItemModel* source);
    // The search fields of the source's rows, in its order; set with each new list.
    void setPatients(const std::vector<HmsPatientDto>& patients);
    // The query as typed; lower-cased here.
    void setQuery(const QString& typed);
    void setRegistered(const QString& filter);
    QString registered() const { return m_registered; }
    // The source row of a kept row; -1 outside.
    int sourceRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refilter();

    QAbstractItemModel* m_source = nullptr;
    std::vector<hms::PatientSearchKey> m_keys;
    QString m_fields;                  // every patient's fields, each closed by kFieldEnd; empty when in m_latin1
    QByteArray m_latin1;               // the same text in Latin-1, when all of it is
    std::vector<qsizetype> m_rowStart; // where each patient's fields begin in the text, and its end
    std::vector<int> m_kept;
    QString m_query;
    QString m_registered = hms::filterAll;
    QDateTime m_now;
};

} // namespace kelvora
