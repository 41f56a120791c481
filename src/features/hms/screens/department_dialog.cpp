/*
 * Fills the shared master form with a department's fields and sends them as a create or an update,
 * depending on whether m_department is set. The doctors for the head of department come through a
 * watch on the staff list, which calls showDoctors again for new states. m_headId holds the choice
 * and the box merely displays it, so reloading the list cannot lose it. Saving runs from validate
 * through body to the base's sendSave, and ends in the saved signal.
 */
#include "features/hms/screens/department_dialog.h"

#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/logic/department_rules.h"
#include "features/hms/providers/hms_admin_lists.h"
#include "features/hms/services/hms_service.h"
#include "widgets/icons/shell_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace kelvora {

namespace {

// The values fill Texts by position: icon, title, subtitle, save button and the heading for a
// failed save.
MasterFormDialog::Texts formTexts(bool editing)
{
    return {QStringLiteral("business"), editing ? QStringLiteral("Edit Department") : QStringLiteral("Create Department"),
            editing ? QStringLiteral("Update department details, operational status, or leadership")
                    : QStringLiteral("Configure clinical or administrative unit and assign Head of Department (HOD)"),
            editing ? QStringLiteral("Save Changes") : QStringLiteral("Create Department"), QStringLiteral("Failed to Save Department")};
}

// A doctor's entry: the first letter of the first name in a small circle.
QIcon letterIcon(const QString& firstName)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = AppColors::primary;
    // 40 of 255 is about 16 percent, a pale disc behind the letter in full colour.
    tint.setAlpha(40);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(pixmap.rect());
    p.setPen(AppColors::primary);
    p.setFont(interFont(11, QFont::Bold));
    p.drawText(pixmap.rect(), Qt::AlignCenter, firstName.isEmpty() ? QStringLiteral("D") : firstName.left(1).toUpper());
    return QIcon(pixmap);
}

} // namespace

// The base is built before the members, so formTexts() still sees the department before it is
// moved into m_department.
DepartmentDialog::DepartmentDialog(ProviderContainer& scope, std::optional<HmsDepartmentDto> department, QWidget* parent)
    : MasterFormDialog(QStringLiteral("departmentDialog"), formTexts(department.has_value()), parent), m_scope(scope),
      m_department(std::move(department))
{
    const bool editing = m_department.has_value();
    setMinimumWidth(560);
    QWidget* area = fieldsArea();
    m_name = lineField(QStringLiteral("departmentName"), QStringLiteral("e.g. Cardiology & Vascular Sciences"));
    m_code = lineField(QStringLiteral("departmentCode"), QStringLiteral("e.g. CARD-01"));
    m_nameError = formError(QStringLiteral("departmentNameError"), area);
    addSideBySide({QStringLiteral("Department Name *"), m_name, m_nameError}, {QStringLiteral("Code"), m_code}, 3, 2);

    auto* headIcon = new QLabel(area);
    headIcon->setPixmap(shellIconPixmap(QStringLiteral("medical"), AppColors::primary, 18));
    m_headChoice = addChoice(QStringLiteral("Head of Department (HOD)"), QStringLiteral("departmentHead"), headIcon);

    m_active = addActiveSwitch(QStringLiteral("departmentActive"), QStringLiteral("Department Status"),
                               QStringLiteral("Department is active and accepting admissions/appointments"),
                               QStringLiteral("Department is deactivated/archived"));

    m_name->setText(editing ? m_department->name : QString());
    m_code->setText(editing ? m_department->code : QString());
    m_headId = editing ? m_department->headDoctorId : std::nullopt;
    m_active->setChecked(editing ? m_department->isActive : true);
    capitaliseAsTyped(m_code);
    // Suggested for new departments only; an existing one keeps the code it was given.
    if (!editing)
        suggestCodeFrom(m_name, m_code, QStringLiteral("-01"));

    // activated fires for the user's choices and not for setCurrentIndex(), so refilling the box
    // in showDoctors() does not overwrite m_headId.
    connect(m_headChoice.box, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_headChoice.box->itemData(index);
        // The unassigned entry carries no data, so its invalid variant becomes "no head".
        m_headId = id.isValid() ? std::optional(id.toString()) : std::nullopt;
        showChosen();
    });
    connect(m_headChoice.clear, &QToolButton::clicked, this, [this] {
        m_headId.reset();
        m_headChoice.box->setCurrentIndex(0);
        showChosen();
    });
    connect(saveButton(), &QPushButton::clicked, this, [this] { save(); });
    // Created last, because its callback uses the box, the clear button and m_headId.
    m_watch = new AsyncListWatch<HmsDoctorDto>(scope, staffProvider, [this](const AsyncListState<HmsDoctorDto>& s) { showDoctors(s); }, this);
}

void DepartmentDialog::showDoctors(const AsyncListState<HmsDoctorDto>& state)
{
    // Without a list to offer, the box is not refilled, but the clear button still has to follow
    // the box's visibility.
    if (!showChoiceState(m_headChoice, state, QStringLiteral("Failed to load doctors: "))) {
        showChosen();
        return;
    }
    m_headChoice.box->clear();
    // Must stay the first entry: index 0 stands for "no head" here and in the clear button's
    // handler.
    m_headChoice.box->addItem(QStringLiteral("— Unassigned (No HOD) —"));
    m_headChoice.box->setItemData(0, AppColors::textGrey, Qt::ForegroundRole);
    QString sample;
    for (const HmsDoctorDto& d : *state.data) {
        if (!d.isActive)
            continue;
        // The first active doctor's name serves as the example in the placeholder, which Qt shows
        // while no entry is selected.
        if (sample.isEmpty())
            sample = d.fullName;
        m_headChoice.box->addItem(letterIcon(d.firstName), d.fullName + QStringLiteral(" (") + d.specialty + QLatin1Char(')'), d.id);
    }
    m_headChoice.box->setPlaceholderText(QStringLiteral("Select Head Doctor (e.g. Dr. %1)").arg(sample.isEmpty() ? QStringLiteral("Anil Mehta") : sample));
    // The head as held: its entry, the unassigned one for none, or no entry for a doctor not offered
    // (the id stays and is sent unchanged).
    m_headChoice.box->setCurrentIndex(m_headId ? m_headChoice.box->findData(*m_headId) : 0);
    showChosen();
}

void DepartmentDialog::showChosen()
{
    // isHidden() asks about the box's own setting. isVisible() would be false for as long as the
    // dialog itself is not on screen.
    m_headChoice.clear->setVisible(!m_headChoice.box->isHidden() && m_headId.has_value());
}

// Only the name is required, and one made of spaces counts as empty.
bool DepartmentDialog::validate()
{
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    showFormError(m_nameError, nameOk ? QString() : QStringLiteral("Department name is required"));
    return nameOk;
}

// Takes the head from m_headId and not from the box, so a head who is not offered is still sent.
json DepartmentDialog::body() const
{
    return hms::departmentBody(m_name->text(), m_code->text(), m_headId, m_active->isChecked());
}

QCoro::Task<void> DepartmentDialog::save()
{
    if (isSaving() || !validate())
        co_return;
    // Taken before the wait, so the signal reports the name as it was when saving began.
    const QString name = m_name->text().trimmed();
    const bool created = !m_department;
    HmsService& service = m_scope.read(hmsServiceProvider);
    // Only the chosen call is made, and m_department is read only when there is one.
    QCoro::Task<Result<HmsDepartmentDto>> call = created ? service.createDepartment(body()) : service.updateDepartment(m_department->id, body());
    const bool done = co_await sendSave(std::move(call));
    if (done)
        Q_EMIT saved(name, created);
}

} // namespace kelvora
