/*
 * Boils the wards' beds down to counts, colours, groups and a flat list. bedState turns a status
 * text into one of four states, and the counting and transfer functions work from that state. In
 * BedMapView, setWards stores the wards, their states and the counts before it calls regroup;
 * setFilters calls regroup alone, so a new filter recounts nothing. m_states runs parallel to
 * m_wards, and groups and flat list name beds by those same indices, which hold only until the
 * next setWards.
 */
#include "features/hms/logic/bed_map_view.h"

#include "core/theme/app_colors.h"
#include "features/hms/logic/hms_texts.h"

#include <cmath>

namespace kelvora::hms {

namespace {

const QColor kGreen = AppColors::success;
const QColor kRed = AppColors::error;
const QColor kAmber = AppColors::amber600;
const QColor kGrey = AppColors::textSecondary;

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// An absent text never matches. The query must not be empty, since an empty one is contained in
// any text; regroup checks that first.
bool holds(const std::optional<QString>& text, const QString& query)
{
    return text && text->contains(query, Qt::CaseInsensitive);
}

} // namespace

BedState bedState(const QString& status)
{
    if (sameText(status, QLatin1String("available")))
        return BedState::Available;
    if (sameText(status, QLatin1String("occupied")))
        return BedState::Occupied;
    if (sameText(status, QLatin1String("cleaning")))
        return BedState::Cleaning;
    return BedState::Other;
}

QColor bedStateColour(BedState state)
{
    switch (state) {
    case BedState::Available: return kGreen;
    case BedState::Occupied: return kRed;
    case BedState::Cleaning: return kAmber;
    case BedState::Other: break;
    }
    return kGrey;
}

QColor wardTypeColour(const QString& type)
{
    if (sameText(type, QLatin1String("icu")))
        return kRed;
    if (sameText(type, QLatin1String("vip")))
        return AppColors::wardVip;
    if (sameText(type, QLatin1String("pediatric")))
        return AppColors::wardPediatric;
    if (sameText(type, QLatin1String("maternity")))
        return AppColors::wardMaternity;
    return AppColors::primary;
}

// The qualifier is needed: inside this member the bare name would find the member itself, which
// takes no arguments.
double BedCounts::occupancyPercent() const { return kelvora::occupancyPercent(occupied, total); }

BedCounts countBeds(const std::vector<WardDto>& wards)
{
    BedCounts c;
    for (const WardDto& w : wards)
        for (const BedDto& b : w.beds) {
            ++c.total;
            switch (bedState(b.status)) {
            case BedState::Available: ++c.available; break;
            case BedState::Occupied: ++c.occupied; break;
            case BedState::Cleaning: ++c.cleaning; break;
            // Such a bed counts in the total only, so the three named counts may add up to less
            // than `total`.
            case BedState::Other: break;
            }
        }
    return c;
}

double WardOccupancy::percent() const { return occupancyPercent(occupied, beds); }

QColor WardOccupancy::barColour() const
{
    const double f = fraction();
    // Both limits are exclusive: 17 of 20 beds is 0.85 and still amber, 18 of 20 is red, and 1 of
    // 2 is green.
    return f > 0.85 ? kRed : f > 0.5 ? kAmber : kGreen;
}

QColor WardOccupancy::textColour() const { return fraction() > 0.85 ? kRed : kGrey; }

WardOccupancy wardOccupancy(const WardDto& ward)
{
    WardOccupancy o;
    o.beds = int(ward.beds.size());
    for (const BedDto& b : ward.beds)
        o.occupied += bedState(b.status) == BedState::Occupied ? 1 : 0;
    return o;
}

QString admissionDay(const QDateTime& moment)
{
    return localText(moment, QStringLiteral("dd/MM/yyyy"));
}

// An occupied bed without a patient id adds nothing, and an id found in two beds is kept once.
QSet<QString> admittedPatients(const std::vector<WardDto>& wards)
{
    QSet<QString> out;
    for (const WardDto& w : wards)
        for (const BedDto& b : w.beds)
            if (bedState(b.status) == BedState::Occupied && b.patientId && !b.patientId->isEmpty())
                out.insert(*b.patientId);
    return out;
}

std::vector<BedRef> transferCandidates(const std::vector<WardDto>& wards, const QString& fromBedId)
{
    std::vector<BedRef> out;
    for (int w = 0; w < int(wards.size()); ++w)
        for (int b = 0; b < int(wards[size_t(w)].beds.size()); ++b) {
            const BedDto& bed = wards[size_t(w)].beds[size_t(b)];
            if (bed.id != fromBedId && bedState(bed.status) == BedState::Available)
                out.push_back({w, b});
        }
    return out;
}

const QStringList& wardTypes()
{
    // The first entry must stay equal to BedFilters::all, which regroup compares exactly to skip
    // the ward type test.
    static const QStringList types{QStringLiteral("All"),       QStringLiteral("General"),  QStringLiteral("ICU"),
                                   QStringLiteral("VIP"),       QStringLiteral("Pediatric"), QStringLiteral("Maternity")};
    return types;
}

void BedMapView::setWards(const std::vector<WardDto>& wards)
{
    m_wards = wards;
    m_states.clear();
    m_states.reserve(m_wards.size());
    for (const WardDto& w : m_wards) {
        // A ward without beds still gets its empty row, or the ward indices of m_states would slip
        // against m_wards.
        std::vector<BedState>& states = m_states.emplace_back();
        states.reserve(w.beds.size());
        for (const BedDto& b : w.beds)
            states.push_back(bedState(b.status));
    }
    m_counts = countBeds(m_wards);
    regroup();
}

void BedMapView::setFilters(const BedFilters& filters)
{
    // The raw search text is compared, so an added trailing blank causes another pass although
    // regroup trims it away.
    if (filters == m_filters)
        return;
    m_filters = filters;
    regroup();
}

void BedMapView::regroup()
{
    ++m_passes;
    m_groups.clear();
    m_flat.clear();
    const QString query = m_filters.search.trimmed();
    const bool anyType = m_filters.wardType == BedFilters::all;
    const bool anyStatus = m_filters.status == BedFilters::all;
    // Worked out once per pass. For "All" this is Other, which does no harm because anyStatus is
    // tested before it.
    const BedState wanted = bedState(m_filters.status);
    for (int w = 0; w < int(m_wards.size()); ++w) {
        const WardDto& ward = m_wards[size_t(w)];
        if (!anyType && !sameText(ward.type, m_filters.wardType))
            continue;
        // A match on the ward's name lets all its beds past the search, though not past the status
        // filter: "east" keeps each bed of "ICU East" whatever its number or patient.
        const bool wardNameHolds = !query.isEmpty() && ward.name.contains(query, Qt::CaseInsensitive);
        WardGroup group{w, {}};
        for (int b = 0; b < int(ward.beds.size()); ++b) {
            const BedDto& bed = ward.beds[size_t(b)];
            const BedState state = m_states[size_t(w)][size_t(b)];
            // A filter of a status no bed can have ("All" aside) matches the beds of that very text.
            if (!anyStatus && (wanted == BedState::Other ? !sameText(bed.status, m_filters.status) : state != wanted))
                continue;
            if (!query.isEmpty() && !wardNameHolds && !bed.bedNumber.contains(query, Qt::CaseInsensitive)
                && !holds(bed.patientName, query) && !holds(bed.doctorName, query))
                continue;
            group.beds.push_back(b);
            // Filled in the same step as the group, so the flat list holds the same beds in the
            // same order.
            m_flat.push_back({w, b});
        }
        // Wards without a passing bed are dropped, so a position in m_groups is not a ward index:
        // if only ward 2 passes, m_groups[0].ward is 2.
        if (!group.beds.empty())
            m_groups.push_back(std::move(group));
    }
}

} // namespace kelvora::hms
