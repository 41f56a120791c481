/*
 * Joins patients with their appointments into rows and paints those rows. The model keeps the
 * patients in the order given and one appointment per patient id; a row is put together afresh
 * each time it is asked for, so nothing derived needs updating when the lists change. The delegate
 * knows neither list: it reads the finished row through RowRole and draws from that alone.
 */
#include "features/hms/widgets/reception_list.h"

#include "core/theme/app_colors.h"
#include "features/hms/logic/hms_texts.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvora {

// `appointment` may be null. What the row needs is copied, so it does not depend on either
// argument afterwards.
ReceptionRow ReceptionRow::of(const HmsPatientDto& patient, const HmsAppointmentDto* appointment)
{
    ReceptionRow row;
    row.patientId = patient.id;
    row.fullName = patient.fullName;
    row.badge = hms::mrnBadge(patient.mrn);
    QStringList parts;
    if (patient.phoneNumber && !patient.phoneNumber->isEmpty())
        parts << *patient.phoneNumber;
    // Without an appointment today there is no status to show: such a patient is not "Scheduled".
    row.status = QStringLiteral("No Appointment");
    if (appointment) {
        row.status = appointment->status;
        row.token = appointment->tokenNumber;
        if (appointment->doctor && !appointment->doctor->fullName.isEmpty())
            parts << hms::doctorTitle(appointment->doctor->fullName);
        if (!appointment->id.isEmpty())
            row.appointmentId = appointment->id;
    }
    // Only parts that exist were added, so a missing phone or doctor leaves no stray separator,
    // and with neither the subtitle is empty.
    row.subtitle = parts.join(QStringLiteral(" • "));
    return row;
}

void ReceptionListModel::setLists(std::vector<HmsPatientDto> patients, const std::vector<HmsAppointmentDto>& appointments)
{
    beginResetModel();
    m_patients = std::move(patients);
    m_firstAppointment.clear();
    // The first appointment in the given order wins and later ones of the same patient are passed
    // over, so the caller's order decides which status and token show.
    for (const HmsAppointmentDto& a : appointments)
        if (!m_firstAppointment.contains(a.patientId))
            m_firstAppointment.insert(a.patientId, a);
    endResetModel();
}

int ReceptionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_patients.size());
}

// `index` must be a row of the list: `at` throws otherwise, and data() checks the range before
// calling.
ReceptionRow ReceptionListModel::row(int index) const
{
    const HmsPatientDto& patient = m_patients.at(size_t(index));
    const auto it = m_firstAppointment.constFind(patient.id);
    return ReceptionRow::of(patient, it != m_firstAppointment.cend() ? &*it : nullptr);
}

QVariant ReceptionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == RowRole)
        return QVariant::fromValue(row(index.row()));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const ReceptionRow r = row(index.row());
        return QStringList{r.badge, r.fullName, r.subtitle, r.status}.join(QStringLiteral(", "));
    }
    return {};
}

QSize ReceptionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Rows take the list's width, whatever it is.
    return {1, rowHeight};
}

void ReceptionRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ReceptionRow row = index.data(ReceptionListModel::RowRole).value<ReceptionRow>();
    const QRect r = option.rect;
    // The view paints its rows with the same painter, so the pen, brush, font and hint set here
    // are undone at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(r, (option.state & QStyle::State_MouseOver) ? AppColors::primaryTint : AppColors::white);
    p->setPen(AppColors::border);
    p->drawLine(r.left() + 16, r.bottom(), r.right() - 16, r.bottom());

    // Badge: record number, and the token under it.
    QFont small = option.font;
    small.setPixelSize(11);
    QFont smallBold = small;
    smallBold.setBold(true);
    // Measured on a sample text, not on this row's own number, so the badges are equally wide and
    // the names start at the same place in every row.
    const QRect badge(r.left() + 16, r.top() + 12, QFontMetrics(smallBold).horizontalAdvance(QStringLiteral("CW-0000-0000000")) + 12, r.height() - 24);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::primaryTint);
    p->drawRoundedRect(badge, 8, 8);
    p->setPen(AppColors::primaryDark);
    p->setFont(smallBold);
    // With a token the number moves to the upper half. In a badge 48 high it takes pixels 4 to 23
    // and the tag below 25 to 42, so they do not overlap.
    const QRect mrnRect = row.token > 0 ? badge.adjusted(4, 4, -4, -badge.height() / 2) : badge;
    p->drawText(mrnRect, Qt::AlignCenter, row.badge);
    if (row.token > 0) {
        const QString tag = QStringLiteral("Token #%1").arg(row.token);
        const QRect tagRect(badge.left() + 16, badge.center().y() + 2, badge.width() - 32, 18);
        p->setPen(Qt::NoPen);
        p->setBrush(AppColors::primary);
        p->drawRoundedRect(tagRect, 9, 9);
        p->setPen(AppColors::white);
        p->setFont(small);
        p->drawText(tagRect, Qt::AlignCenter, tag);
    }

    // Status pill at the right.
    QFont pillFont = small;
    pillFont.setBold(true);
    const QString& statusShown = row.status;
    // The pill grows leftwards with its text, which is why it is measured before the name gets its
    // room.
    const int pillWidth = QFontMetrics(pillFont).horizontalAdvance(statusShown) + 24;
    const QRect pill(r.right() - 16 - pillWidth, r.center().y() - 12, pillWidth, 24);
    const hms::StatusColors colors = hms::statusColors(row.status);
    p->setPen(Qt::NoPen);
    p->setBrush(colors.background);
    p->drawRoundedRect(pill, 12, 12);
    p->setPen(colors.text);
    p->setFont(pillFont);
    p->drawText(pill, Qt::AlignCenter, statusShown);

    // Name and subtitle between them.
    const int textLeft = badge.right() + 16;
    // The name and subtitle get what is left and are elided to it. In a row 600 wide from 0, with
    // a badge of 112 and a pill of 84, the text starts at 143, the pill at 499, and 344 remain.
    const int textWidth = pill.left() - 12 - textLeft;
    QFont title = option.font;
    title.setPixelSize(15);
    title.setBold(true);
    p->setFont(title);
    p->setPen(AppColors::text);
    const QFontMetrics tm(title);
    p->drawText(QRect(textLeft, r.top() + 14, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                tm.elidedText(row.fullName, Qt::ElideRight, textWidth));
    QFont sub = option.font;
    sub.setPixelSize(13);
    p->setFont(sub);
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(textLeft, r.top() + 38, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(sub).elidedText(row.subtitle, Qt::ElideRight, textWidth));
    p->restore();
}

} // namespace kelvora
