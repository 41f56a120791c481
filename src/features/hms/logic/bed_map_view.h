#pragma once

// What the bed map shows of the hospital's wards, worked out from the ward list and the screen's filters:
// the counts over every bed (whatever the filters say), the wards with the beds that pass the filters
// (the grouped view) and the same beds in one list (the flat grid). Statuses and ward types are compared
// without regard to case. It keeps its own copy of the wards and works again only when they or the
// filters change.

#include "features/hms/models/hms_care_models.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace kelvora::hms {

enum class BedState { Available, Occupied, Cleaning, Other };

// The state of a status text: "OCCUPIED" is occupied; a text of no known status is Other.
BedState bedState(const QString& status);

// The card's colour of a status: green, red, amber, or grey for any other.
QColor bedStateColour(BedState state);
// A ward type's colour: ICU red, VIP purple, Pediatric dark amber, Maternity pink, any other teal.
QColor wardTypeColour(const QString& type);

struct BedCounts {
    int total = 0;
    int available = 0;
    int occupied = 0;
    int cleaning = 0;

    // Occupied over total as a percentage (occupancyPercent); 0 without beds.
    double occupancyPercent() const;
};

BedCounts countBeds(const std::vector<WardDto>& wards);

// A ward's occupancy over all its beds, filtered or not.
struct WardOccupancy {
    int occupied = 0;
    int beds = 0;
    double fraction() const { return beds == 0 ? 0.0 : double(occupied) / beds; }
    double percent() const; // occupancyPercent
    // Above 0.85 red; above 0.5 amber; otherwise green. The bar's colour.
    QColor barColour() const;
    // Red above 0.85, else grey: the colour of the "Occupancy" text.
    QColor textColour() const;
};

WardOccupancy wardOccupancy(const WardDto& ward);

// A day of admission as the card shows it: the local date, "05/03/2026".
QString admissionDay(const QDateTime& moment);

struct BedFilters {
    static inline const QString all = QStringLiteral("All");
    QString wardType = all;  // an entry of wardTypes()
    QString status = all;    // "All", "Available", "Occupied" or "Cleaning"
    QString search;          // as typed
    bool operator==(const BedFilters&) const = default;
};

// The ward type chips, "All" first.
const QStringList& wardTypes();

// A bed of the map: its ward's index and its own index in that ward.
struct BedRef {
    int ward = 0;
    int bed = 0;
    bool operator==(const BedRef&) const = default;
};

// Where the patient of bed `fromBedId` may move: every available bed of every ward but that one, wards
// and beds in their order (never a bed being cleaned or taken).
std::vector<BedRef> transferCandidates(const std::vector<WardDto>& wards, const QString& fromBedId);

// The patients lying in a bed of the wards (an occupied bed's patient): not to be admitted again.
QSet<QString> admittedPatients(const std::vector<WardDto>& wards);

struct WardGroup {
    int ward = 0;
    std::vector<int> beds; // those that pass, in the ward's order
};

class BedMapView {
public:
    // A new ward list is worked out afresh; filters only when they differ from the view's.
    void setWards(const std::vector<WardDto>& wards);
    void setFilters(const BedFilters& filters);

    const std::vector<WardDto>& wards() const { return m_wards; }
    const BedFilters& filters() const { return m_filters; }
    const BedCounts& counts() const { return m_counts; }
    const std::vector<WardGroup>& groups() const { return m_groups; }
    const std::vector<BedRef>& flat() const { return m_flat; }

    const WardDto& ward(int index) const { return m_wards[size_t(index)]; }
    const BedDto& bed(BedRef ref) const { return m_wards[size_t(ref.ward)].beds[size_t(ref.bed)]; }
    BedState state(BedRef ref) const { return m_states[size_t(ref.ward)][size_t(ref.bed)]; }

    // How often the groups were worked out (a changed ward list or filter each time).
    int passes() const { return m_passes; }

private:
    void regroup();

    std::vector<WardDto> m_wards;
    std::vector<std::vector<BedState>> m_states;
    BedFilters m_filters;
    BedCounts m_counts;
    std::vector<WardGroup> m_groups;
    std::vector<BedRef> m_flat;
    int m_passes = 0;
};

} // namespace kelvora::hms
