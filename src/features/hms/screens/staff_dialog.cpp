/*
 * Builds the doctor form, keeps the chosen department in step with the list, and sends the result.
 * The constructor creates the fields, fills them from the doctor or from defaults, and then
 * connects the signals and watches the departments. What counts as the department is m_chosen, not
 * the box: showDepartments refills the box around it, choose and clearDepartment change it, and
 * showChosen brings the clear button and the suggestions into line. save validates first, builds
 * the body from the fields and m_chosen, and emits saved if sendSave reports success.
 */
#include "features/hms/screens/staff_dialog.h"

#include "core/container/provider_container.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/providers/hms_admin_lists.h"
#include "features/hms/services/hms_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Picks the texts by mode; the icon and the failure title are the same for both.
MasterFormDialog::Texts formTexts(bool editing)
{
    return {QStringLiteral("medical"), editing ? QStringLiteral("Edit Doctor Profile") : QStringLiteral("Register New Doctor"),
            editing ? QStringLiteral("Update department assignment, specialty, consultation fee, or status")
                    : QStringLiteral("Add a physician to the hospital roster, assign clinical department, and set OPD tariff"),
            editing ? QStringLiteral("Save Changes") : QStringLiteral("Register Doctor"), QStringLiteral("Failed to Save Doctor")};
}

} // namespace

// The base is initialised before the members, so has_value() is read before the doctor is moved
// into m_doctor.
StaffDialog::StaffDialog(ProviderContainer& scope, std::optional<HmsDoctorDto> doctor, QWidget* parent)
    : MasterFormDialog(QStringLiteral("staffDialog"), formTexts(doctor.has_value()), parent), m_scope(scope), m_doctor(std::move(doctor))
{
    setFixedWidth(580);
    QWidget* area = fieldsArea();
    m_first = lineField(QStringLiteral("doctorFirstName"), QStringLiteral("e.g. Anil"));
    m_last = lineField(QStringLiteral("doctorLastName"), QStringLiteral("e.g. Mehta"));
    m_firstError = formError(QStringLiteral("doctorFirstNameError"), area);
    addSideBySide({QStringLiteral("First Name *"), m_first, m_firstError}, {QStringLiteral("Last Name"), m_last});

    m_departmentChoice = addChoice(QStringLiteral("Assigned Department *"), QStringLiteral("doctorDepartment"));
    // Shown while the box stands at index -1: after a clear, and for a held department that the
    // list lacks.
    m_departmentChoice.box->setPlaceholderText(QStringLiteral("Select Hospital Department"));

    fields()->addWidget(formCaption(QStringLiteral("Clinical Specialty / Designation *"), area));
    m_specialty = lineField(QStringLiteral("doctorSpecialty"), QStringLiteral("e.g. Consultant Physician / Cardiologist"));
    // A member, so that showChosen can swap the suggestions without building a new completer.
    m_suggestions = new QStringListModel(this);
    auto* completer = new QCompleter(m_suggestions, this);
    // Matches inside the text too: typing "logist" finds "Cardiologist".
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_specialty->setCompleter(completer);
    fields()->addWidget(m_specialty);
    m_specialtyError = formError(QStringLiteral("doctorSpecialtyError"), area);
    keepPlaceWhenHidden(m_specialtyError);
    fields()->addWidget(m_specialtyError);

    m_licence = lineField(QStringLiteral("doctorLicence"), QStringLiteral("e.g. MCI-94821"));
    m_fee = lineField(QStringLiteral("doctorFee"), QStringLiteral("300.00"));
    m_feeError = formError(QStringLiteral("doctorFeeError"), area);
    addSideBySide({QStringLiteral("Medical License #"), m_licence}, {QStringLiteral("Consultation Fee (₹) *"), rupeeField(m_fee), m_feeError});

    m_active = addActiveSwitch(QStringLiteral("doctorActive"), QStringLiteral("Active for OPD & Admissions"),
                               QStringLiteral("Doctor will appear in appointment booking & inpatient allocation"),
                               QStringLiteral("Doctor is marked as inactive / on leave"));

    // What the form starts with: an edited doctor's own values, the fee exactly as stored.
    if (m_doctor) {
        m_first->setText(m_doctor->firstName);
        m_last->setText(m_doctor->lastName);
        // Held from the start, so a save before the departments have loaded still sends the
        // doctor's own department.
        m_chosen = {m_doctor->departmentId, m_doctor->departmentName};
        // A stored blank specialty would fail validate, so the first standard one stands in, and
        // saving then sends it.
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

    // activated comes from the user's choice alone. currentIndexChanged would also fire while
    // showDepartments refills the box, and choose would then overwrite m_chosen and the specialty.
    connect(m_departmentChoice.box, &QComboBox::activated, this, &StaffDialog::choose);
    connect(m_departmentChoice.clear, &QToolButton::clicked, this, &StaffDialog::clearDepartment);
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    connect(saveButton(), &QPushButton::clicked, this, [this] { save(); });
    // Comes last because its callback uses the choice widgets, the suggestions and m_chosen.
    m_watch = new AsyncListWatch<HmsDepartmentDto>(
        scope, departmentsProvider, [this](const AsyncListState<HmsDepartmentDto>& s) { showDepartments(s); }, this);
}

void StaffDialog::showDepartments(const AsyncListState<HmsDepartmentDto>& state)
{
    // True has to mean that the state holds a list, since it is dereferenced next. On false the
    // entries and m_departments stay as they were.
    if (!showChoiceState(m_departmentChoice, state, QStringLiteral("Failed to load departments: ")))
        return;
    m_departments = *state.data;
    m_departmentChoice.box->clear();
    // Carries no item data, which is how choose tells it from a department.
    m_departmentChoice.box->addItem(QStringLiteral("— Unassigned / General Unit —"));
    // A code "CARD" with the name "Cardiology" reads "CARD  ·  Cardiology"; without a code the
    // name stands alone.
    for (const HmsDepartmentDto& d : m_departments)
        if (d.isActive)
            m_departmentChoice.box->addItem(d.code.isEmpty() ? d.name : d.code + QStringLiteral("  ·  ") + d.name, d.id);
    // The doctor's department when the list offers it; else none shown, and the id and name held stay.
    m_departmentChoice.box->setCurrentIndex(m_chosen.id ? m_departmentChoice.box->findData(*m_chosen.id) : -1);
    showChosen();
}

// Turns the entry's data into an id, or into nullopt for the unassigned entry. pickDepartment gets
// the typed specialty as well and returns the one to show, so it decides whether the typed text
// survives.
void StaffDialog::choose(int index)
{
    const QVariant id = m_departmentChoice.box->itemData(index);
    const hms::DepartmentPick pick =
        hms::pickDepartment(id.isValid() ? std::optional(id.toString()) : std::nullopt, m_specialty->text(), m_departments);
    m_chosen = pick.department;
    m_specialty->setText(pick.specialty);
    showChosen();
}

// Unlike picking the unassigned entry, this leaves the specialty alone: setCurrentIndex does not
// emit activated, so choose does not run.
void StaffDialog::clearDepartment()
{
    m_chosen = {};
    m_departmentChoice.box->setCurrentIndex(-1);
    showChosen();
}

void StaffDialog::showChosen()
{
    // isHidden asks about the box itself; isVisible would also be false while the dialog is not
    // yet shown, as during the constructor.
    m_departmentChoice.clear->setVisible(!m_departmentChoice.box->isHidden() && m_chosen.id.has_value());
    // The typed text is left out because the completer narrows the list by it; specialtiesOffered
    // passes it instead.
    m_suggestions->setStringList(hms::specialtySuggestions(m_chosen.name, QString()));
}

QStringList StaffDialog::specialtiesOffered() const
{
    return hms::specialtySuggestions(m_chosen.name, m_specialty->text());
}

// Runs all three checks before combining them, so every message is brought up to date at once. A
// name of spaces fails, and the last name, licence and department are not checked.
bool StaffDialog::validate()
{
    const bool firstOk = !m_first->text().trimmed().isEmpty();
    showFormError(m_firstError, firstOk ? QString() : QStringLiteral("First name required"));
    const bool specialtyOk = !m_specialty->text().trimmed().isEmpty();
    showFormError(m_specialtyError, specialtyOk ? QString() : QStringLiteral("Specialty required"));
    const hms::AmountCheck fee = hms::checkFee(m_fee->text());
    showFormError(m_feeError, fee.message);
    // Tests that a fee was read, not that it differs from zero.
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
    // The fallback matters only when the fee was not validated; save does not get here with an
    // unreadable one.
    form.fee = hms::checkFee(m_fee->text()).value.value_or(0.0);
    form.active = m_active->isChecked();
    return hms::doctorBody(form);
}

QCoro::Task<void> StaffDialog::save()
{
    // isSaving is asked first, so a second press during a request neither sends nor touches the
    // messages.
    if (isSaving() || !validate())
        co_return;
    // Taken before the wait, so the signal carries the names as they stood when the request was
    // made.
    const QString first = m_first->text().trimmed();
    const QString last = m_last->text().trimmed();
    const bool created = !m_doctor;
    HmsService& service = m_scope.read(hmsServiceProvider);
    QCoro::Task<Result<HmsDoctorDto>> call = created ? service.createDoctor(body()) : service.updateDoctor(m_doctor->id, body());
    const bool done = co_await sendSave(std::move(call));
    if (done)
        Q_EMIT saved(first, last, created);
}

} // namespace kelvora
