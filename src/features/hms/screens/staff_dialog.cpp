#include "features/hms/screens/staff_dialog.h"

#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/providers/hms_admin_lists.h"
#include "features/hms/services/hms_service.h"
#include "widgets/icons/shell_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

MasterFormDialog::Texts formTexts(bool editing)
{
    return {QStringLiteral("medical"), editing ? QStringLiteral("Edit Doctor Profile") : QStringLiteral("Register New Doctor"),
            editing ? QStringLiteral("Update department assignment, specialty, consultation fee, or status")
                    : QStringLiteral("Add a physician to the hospital roster, assign clinical department, and set OPD tariff"),
            editing ? QStringLiteral("Save Changes") : QStringLiteral("Register Doctor"), QStringLiteral("Failed to Save Doctor")};
}

QLineEdit* lineField(const QString& name, const QString& hint, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    return field;
}

} // namespace

StaffDialog::StaffDialog(ProviderContainer& scope, std::optional<HmsDoctorDto> doctor, QWidget* parent)
    : MasterFormDialog(QStringLiteral("staffDialog"), formTexts(doctor.has_value()), parent), m_scope(scope), m_doctor(std::move(doctor))
{
    setFixedWidth(580);
    QWidget* area = fieldsArea();

    auto* names = new QGridLayout;
    names->setHorizontalSpacing(12);
    names->setVerticalSpacing(4);
    m_first = lineField(QStringLiteral("doctorFirstName"), QStringLiteral("e.g. Anil"), area);
    m_last = lineField(QStringLiteral("doctorLastName"), QStringLiteral("e.g. Mehta"), area);
    m_firstError = formError(QStringLiteral("doctorFirstNameError"), area);
    names->addWidget(formCaption(QStringLiteral("First Name *"), area), 0, 0);
    names->addWidget(formCaption(QStringLiteral("Last Name"), area), 0, 1);
    names->addWidget(m_first, 1, 0);
    names->addWidget(m_last, 1, 1);
    names->addWidget(m_firstError, 2, 0);
    fields()->addLayout(names);

    fields()->addWidget(formCaption(QStringLiteral("Assigned Department *"), area));
    m_departmentsLoading = new QProgressBar(area);
    m_departmentsLoading->setObjectName(QStringLiteral("doctorDepartmentsLoading"));
    m_departmentsLoading->setRange(0, 0);
    m_departmentsLoading->setTextVisible(false);
    m_departmentsLoading->setFixedHeight(4);
    fields()->addWidget(m_departmentsLoading);
    m_departmentsFailed = formError(QStringLiteral("doctorDepartmentsFailed"), area);
    m_departmentsFailed->setWordWrap(true);
    fields()->addWidget(m_departmentsFailed);
    auto* departmentRow = new QHBoxLayout;
    m_department = new QComboBox(area);
    m_department->setObjectName(QStringLiteral("doctorDepartment"));
    m_department->setPlaceholderText(QStringLiteral("Select Hospital Department"));
    departmentRow->addWidget(m_department, 1);
    m_clearDepartment = new QToolButton(area);
    m_clearDepartment->setObjectName(QStringLiteral("doctorDepartmentClear"));
    m_clearDepartment->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 16));
    m_clearDepartment->setToolTip(QStringLiteral("Clear"));
    m_clearDepartment->setAutoRaise(true);
    departmentRow->addWidget(m_clearDepartment);
    fields()->addLayout(departmentRow);

    fields()->addWidget(formCaption(QStringLiteral("Clinical Specialty / Designation *"), area));
    m_specialty = lineField(QStringLiteral("doctorSpecialty"), QStringLiteral("e.g. Consultant Physician / Cardiologist"), area);
    m_suggestions = new QStringListModel(this);
    auto* completer = new QCompleter(m_suggestions, this);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_specialty->setCompleter(completer);
    fields()->addWidget(m_specialty);
    m_specialtyError = formError(QStringLiteral("doctorSpecialtyError"), area);
    fields()->addWidget(m_specialtyError);

    auto* licenceAndFee = new QGridLayout;
    licenceAndFee->setHorizontalSpacing(12);
    licenceAndFee->setVerticalSpacing(4);
    m_licence = lineField(QStringLiteral("doctorLicence"), QStringLiteral("e.g. MCI-94821"), area);
    m_fee = lineField(QStringLiteral("doctorFee"), QStringLiteral("300.00"), area);
    m_fee->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* feeRow = new QHBoxLayout;
    feeRow->addWidget(new QLabel(QStringLiteral("₹ "), area));
    feeRow->addWidget(m_fee, 1);
    m_feeError = formError(QStringLiteral("doctorFeeError"), area);
    licenceAndFee->addWidget(formCaption(QStringLiteral("Medical License #"), area), 0, 0);
    licenceAndFee->addWidget(formCaption(QStringLiteral("Consultation Fee (₹) *"), area), 0, 1);
    licenceAndFee->addWidget(m_licence, 1, 0);
    licenceAndFee->addLayout(feeRow, 1, 1);
    licenceAndFee->addWidget(m_feeError, 2, 1);
    fields()->addLayout(licenceAndFee);

    m_active = addActiveSwitch(QStringLiteral("doctorActive"), QStringLiteral("Active for OPD & Admissions"),
                               QStringLiteral("Doctor will appear in appointment booking & inpatient allocation"),
                               QStringLiteral("Doctor is marked as inactive / on leave"));

    // What the form starts with: an edited doctor's own values, the fee exactly as stored.
    if (m_doctor) {
        m_first->setText(m_doctor->firstName);
        m_last->setText(m_doctor->lastName);
        m_chosen = {m_doctor->departmentId, m_doctor->departmentName};
        m_specialty->setText(m_doctor->specialty.isEmpty() ? hms::standardSpecialties().first() : m_doctor->specialty);
        m_licence->setText(m_doctor->licenseNumber.value_or(QString()));
        m_fee->setText(hms::exactAmountText(m_doctor->standardConsultationFee));
        m_active->setChecked(m_doctor->isActive);
    } else {
        m_specialty->setText(hms::standardSpecialties().first());
        m_fee->setText(QStringLiteral("300"));
        m_active->setChecked(true);
    }
    showChosen();

    connect(m_department, &QComboBox::activated, this, &StaffDialog::choose);
    connect(m_clearDepartment, &QToolButton::clicked, this, &StaffDialog::clearDepartment);
    connect(saveButton(), &QPushButton::clicked, this, [this] { save(); });
    m_watch = new AsyncListWatch<HmsDepartmentDto>(
        scope, departmentsProvider, [this](const AsyncListState<HmsDepartmentDto>& s) { showDepartments(s); }, this);
}

void StaffDialog::showDepartments(const AsyncListState<HmsDepartmentDto>& state)
{
    m_departmentsLoading->setVisible(state.isLoading());
    showFormError(m_departmentsFailed, state.error ? QStringLiteral("Failed to load departments: ") + *state.error : QString());
    m_department->setVisible(state.data.has_value());
        if (!state.data)
        return;
    m_departments = *state.data;
    m_department->clear();
    m_department->addItem(QStringLiteral("— Unassigned / General Unit —"));
    for (const HmsDepartmentDto& d : m_departments)
        if (d.isActive)
            m_department->addItem(d.code.isEmpty() ? d.name : d.code + QStringLiteral("  ·  ") + d.name, d.id);
    // The doctor's department when the list offers it; else none shown, and the id and name held stay.
    m_department->setCurrentIndex(m_chosen.id ? m_department->findData(*m_chosen.id) : -1);
    showChosen();
}

void StaffDialog::choose(int index)
{
    const QVariant id = m_department->itemData(index);
    const hms::DepartmentPick pick =
        hms::pickDepartment(id.isValid() ? std::optional(id.toString()) : std::nullopt, m_specialty->text(), m_departments);
    m_chosen = pick.department;
    m_specialty->setText(pick.specialty);
    showChosen();
}

void StaffDialog::clearDepartment()
{
    m_chosen = {};
    m_department->setCurrentIndex(-1);
    showChosen();
}

void StaffDialog::showChosen()
{
    m_clearDepartment->setVisible(!m_department->isHidden() && m_chosen.id.has_value());
    m_suggestions->setStringList(hms::specialtySuggestions(m_chosen.name, QString()));
}

QStringList StaffDialog::specialtiesOffered() const
{
    return hms::specialtySuggestions(m_chosen.name, m_specialty->text());
}

bool StaffDialog::validate()
{
    const bool firstOk = !m_first->text().trimmed().isEmpty();
    showFormError(m_firstError, firstOk ? QString() : QStringLiteral("First name required"));
    const bool specialtyOk = !m_specialty->text().trimmed().isEmpty();
    showFormError(m_specialtyError, specialtyOk ? QString() : QStringLiteral("Specialty required"));
    const hms::AmountCheck fee = hms::checkAmount(m_fee->text(), QStringLiteral("Fee required"), QStringLiteral("Invalid number"));
    showFormError(m_feeError, fee.message);
    return firstOk && specialtyOk && fee.value;
}

json StaffDialog::body() const
{
    hms::DoctorForm form;
    form.firstName = m_first->text();
    form.lastName = m_last->text();
    form.department = m_chosen;
    form.specialty = m_specialty->text();
    form.licence = m_licence->text();
    form.fee = hms::checkAmount(m_fee->text(), {}, {}).value.value_or(0.0);
    form.active = m_active->isChecked();
    return hms::doctorBody(form);
}

QCoro::Task<void> StaffDialog::save()
{
    if (isSaving() || !validate())
        co_return;
    const QString first = m_first->text().trimmed();
    const QString last = m_last->text().trimmed();
    const bool created = !m_doctor;
    HmsService& service = m_scope.read(hmsServiceProvider);
    // The call as a named local: GCC 12 mishandles temporaries made inside a co_await expression.
    QCoro::Task<Result<HmsDoctorDto>> call = created ? service.createDoctor(body()) : service.updateDoctor(m_doctor->id, body());
    const bool done = co_await sendSave(std::move(call));
    if (done)
        Q_EMIT saved(first, last, created);
}

} // namespace kelvora
