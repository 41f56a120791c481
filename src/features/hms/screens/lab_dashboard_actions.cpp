// The lab dashboard's actions on the selected order: the specimen collection with its dialog, saving
// the typed result values one at a time, verifying one result or all with a saved value; each followed
// by a reload of the queue and a new selection of the order as the server now has it.

#include "core/widgets/plain_text_labels.h"
#include "features/hms/screens/lab_dashboard_screen.h"

#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/lab_rules.h"
#include "features/hms/screens/lab_walk_in_dialog.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "widgets/confirm_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace kelvora {

namespace {

// Gives the screen's actions one call for messages; only the title is set in the options, the rest
// keep their defaults.
void toast(QWidget* on, AppNotificationType type, const QString& title, const QString& message)
{
    AppNotification::show(on, message, type, {.title = title});
}

// The collection dialog: the specimen type and the collector, pre-filled with the signed-in user.
class CollectSpecimenDialog : public QDialog {
public:
    // The parent passed in owns the dialog, and the dialog owns its labels, fields and buttons.
    // The collector name can be changed before confirming, so the signed-in user is a suggestion
    // and not a fixed value.
    CollectSpecimenDialog(const LabOrderDto& order, const QString& collector, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("collectSpecimenDialog"));
        setWindowTitle(QStringLiteral("Collect Specimen Sample"));
        setFixedWidth(440);
        auto* column = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("Collect Specimen Sample"), this);
        title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
        column->addWidget(title);
        const auto plain = [this](const QString& text) {
            auto* label = new QLabel(text, this);
            // Patient name and MRN are data. A QLabel left on its automatic format would render
            // text that looks like markup instead of showing it as typed.
            label->setTextFormat(Qt::PlainText);
            return label;
        };
        column->addWidget(plain(QStringLiteral("Patient: ") + hms::patientName(order)));
        // An order without a linked patient, or with an empty MRN, gets no MRN line at all rather
        // than an empty one.
        if (order.patient && !order.patient->mrn.isEmpty())
            column->addWidget(plain(QStringLiteral("MRN: ") + order.patient->mrn));
        type = new QComboBox(this);
        type->setObjectName(QStringLiteral("collectType"));
        // Filling an empty combo box selects its first entry, so a specimen type is chosen from
        // the start.
        type->addItems(hms::kSpecimenTypes);
        column->addWidget(new LabelledField(QStringLiteral("Specimen Type *"), type, this));
        by = new QLineEdit(collector, this);
        by->setObjectName(QStringLiteral("collectBy"));
        by->setPlaceholderText(QStringLiteral("e.g. Asha Nair"));
        by->setStyleSheet(hmsFieldStyle());
        column->addWidget(new LabelledField(QStringLiteral("Phlebotomist / Collector Name *"), by, this));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPushButton* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("collectCancel"), this);
        QPushButton* confirm = hmsPrimaryButton(QStringLiteral("Confirm Collection"), QStringLiteral("collectConfirm"), this);
        confirm->setIcon(shellIcon(QStringLiteral("check"), AppColors::white, 16));
        // Lets Enter in the collector field confirm, as a click on the button does.
        confirm->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
    }

    // Public because collectSample reads both fields when the dialog is accepted; they are
    // children of the dialog and go with it.
    QComboBox* type = nullptr;
    QLineEdit* by = nullptr;
};

} // namespace

// Loads the queue and selects the same order afresh, so that the inspector is rebuilt from the new
// data. `pick` is the selection number the caller took before its own first await; selectOrder and
// clearSelection both advance that number. `rule` decides only what happens when the order is no
// longer in the loaded list: collecting and saving clear the inspector, verifying leaves it on the
// copy already held.
QCoro::Task<void> LabDashboardScreen::reloadAndReselect(Reselect rule, quint64 pick)
{
    const hms::StillShown<LabDashboardScreen> self(this);
    // Taken by value before the load, because a pick made during the await replaces or empties
    // m_selected.
    const QString id = m_selected ? m_selected->id : QString();
    co_await m_hms.loadPendingLabOrders();
    // The user picked another order (or none) since the action began: that pick, and what is typed into
    // it, stays.
    if (!self || id.isEmpty() || !m_picks.isCurrent(pick))
        co_return;
    // Searches the list as it stands after the load, not the order held before it. Selecting from
    // here advances the pick number, so the number the caller holds is out of date afterwards.
    for (const LabOrderDto& o : m_hms.state().pendingLabOrders)
        if (o.id == id) {
            selectOrder(o);
            co_return;
        }
    if (rule == Reselect::clearWhenGone)
        clearSelection();
}

// Asks for the specimen details, sends them and then reloads. Cancelling ends it without a
// message; a refused request shows the error and leaves queue and selection as they are, and the
// next try starts with a new dialog.
QCoro::Task<void> LabDashboardScreen::collectSample()
{
    if (!m_selected)
        co_return;
    // A copy, since m_selected can be replaced or reset while the dialog is open or the request
    // runs. The request must go to the order the dialog was opened for.
    const LabOrderDto order = *m_selected;
    const quint64 pick = m_picks.current();
    const hms::StillShown<LabDashboardScreen> self(this);
    auto* dialog = new CollectSpecimenDialog(order, m_userName, this);
    QString type, by;
    // The entries are copied at the moment of acceptance, so nothing after the await has to read
    // the dialog. The captured references point into the coroutine's frame, which stays alive
    // while it waits for the dialog.
    connect(dialog, &QDialog::accepted, this, [&type, &by, dialog] {
        type = dialog->type->currentText();
        by = dialog->by->text();
    });
    const bool confirmed = co_await askDialog(dialog);
    if (!confirmed || !self)
        co_return;
    // The clock is read after the confirmation, so the collection time is that of confirming and
    // not of opening the dialog.
    const json body = hms::collectionBody(Clock::now(), by, type);
    const Result<void> done = co_await m_service.collectSample(order.id, body);
    if (!self)
        co_return;
    if (done.isFailure()) {
        toast(this, AppNotificationType::Error, QStringLiteral("Sample Collection Error"), done.failure().message);
        co_return;
    }
    toast(this, AppNotificationType::Success, QStringLiteral("Specimen Sample Logged"),
          QStringLiteral("Specimen collection recorded. Order marked as in-processing."));
    co_await reloadAndReselect(Reselect::clearWhenGone, pick);
}

// Sends the changed values one request at a time, in order, and stops at the first failure. Both
// the save button and Enter in a result field lead here, so the m_saving test is what keeps a
// second run out: disabling the button alone would not stop Enter.
QCoro::Task<void> LabDashboardScreen::submitResults()
{
    if (!m_selected || m_saving)
        co_return;
    const LabOrderDto order = *m_selected;
    // The fields are read once, before the first await. Later the inspector may be rebuilt and the
    // pointers in m_inputs replaced, so the loop works on this text and on the copied order.
    std::map<QString, QString> typed;
    for (const auto& [id, input] : m_inputs)
        typed[id] = input->text();
    const std::vector<hms::ResultUpdate> updates = hms::changedResults(order, typed);
    const quint64 pick = m_picks.current();
    const hms::StillShown<LabDashboardScreen> self(this);
    // Between here and the reset below, the method returns early only when the screen is gone, so
    // a living screen gets the flag back after success and failure alike. showInspector reads it
    // too: an inspector built meanwhile starts with its save button disabled.
    m_saving = true;
    if (m_saveResults) {
        m_saveResults->setText(QStringLiteral("Saving Results..."));
        m_saveResults->setEnabled(false);
    }
    int sent = 0;
    QString failure;
    for (const hms::ResultUpdate& u : updates) {
        UpdateLabResultRequest request{u.value};
        const Result<void> saved = co_await m_service.updateLabResult(u.resultId, request);
        if (!self)
            co_return;
        if (saved.isFailure()) {
            failure = saved.failure().message;
            break;
        }
        ++sent;
    }
    if (!failure.isEmpty()) {
        // Those sent before stay saved; the fields keep what was typed; no reload.
        toast(this, AppNotificationType::Error, QStringLiteral("Failed to Submit Results"), failure);
    } else {
        // With nothing changed no request is sent, yet the message and the reload still follow.
        // Three changed values give "3 laboratory test results updated successfully."
        toast(this, AppNotificationType::Success, QStringLiteral("Results Saved"),
              sent == 0 ? QStringLiteral("Lab test results recorded.") : QStringLiteral("%1 laboratory test results updated successfully.").arg(sent));
        co_await reloadAndReselect(Reselect::clearWhenGone, pick);
        if (!self)
            co_return;
    }
    m_saving = false;
    // This may be another button than the one disabled above: a new selection builds a new
    // inspector, and a cleared one leaves the pointer null.
    if (m_saveResults) {
        // Qt takes a single ampersand in a button text as the mark of a shortcut key and does not
        // draw it, hence literalText.
        m_saveResults->setText(literalText(QStringLiteral("Save & Update Results")));
        m_saveResults->setEnabled(true);
    }
}

// The id is taken by value: the button whose handler holds it can be deleted with the inspector
// while the request is still running.
QCoro::Task<void> LabDashboardScreen::verifyResult(QString resultId)
{
    const hms::StillShown<LabDashboardScreen> self(this);
    const quint64 pick = m_picks.current();
    const QString verifier = QStringLiteral("System");
    const Result<void> done = co_await m_service.verifyLabResult(resultId, verifier);
    if (!self)
        co_return;
    if (done.isFailure()) {
        toast(this, AppNotificationType::Error, QStringLiteral("Verification Error"), done.failure().message);
        co_return;
    }
    toast(this, AppNotificationType::Success, QStringLiteral("Test Result Authorized"),
          QStringLiteral("Clinical test result verified and stamped by Pathologist."));
    co_await reloadAndReselect(Reselect::keepWhenGone, pick);
}

// Verifies one result after another from a copy of the order. The first failure ends the run with
// a toast and without a reload; the requests that succeeded before it are not undone.
QCoro::Task<void> LabDashboardScreen::verifyAllResults()
{
    if (!m_selected)
        co_return;
    const LabOrderDto order = *m_selected;
    const quint64 pick = m_picks.current();
    const hms::StillShown<LabDashboardScreen> self(this);
    const QString verifier = QStringLiteral("System");
    for (const LabResultDto& r : order.results) {
        // Skips what is already verified and what has no saved value. Of three results, one
        // verified, one with a saved "5.2" and one empty, only the second is sent. Text typed but
        // not saved does not count here.
        if (r.verifiedBy || r.resultValue.isEmpty())
            continue;
        const Result<void> done = co_await m_service.verifyLabResult(r.id, verifier);
        if (!self)
            co_return;
        if (done.isFailure()) {
            toast(this, AppNotificationType::Error, QStringLiteral("Verification Error"), done.failure().message);
            co_return;
        }
    }
    toast(this, AppNotificationType::Success, QStringLiteral("All Completed Results Verified"),
          QStringLiteral("All completed diagnostics in this order have been authorized."));
    co_await reloadAndReselect(Reselect::keepWhenGone, pick);
}

// Loads patients, doctors and tests in turn, then opens the walk-in dialog with them. Each later
// load runs only while `failure` is empty, so the dialog opens with all three lists or not at all.
QCoro::Task<void> LabDashboardScreen::showNewOrderDialog()
{
    const hms::StillShown<LabDashboardScreen> self(this);
    hms::WaitSpinner progress(QStringLiteral("Loading lab setup"), this);
    QString failure;
    std::vector<HmsPatientDto> patients;
    std::vector<HmsDoctorDto> doctors;
    std::vector<LabTestMasterDto> tests;
    const Result<std::vector<HmsPatientDto>> loadedPatients = co_await m_service.getPatients();
    if (!self)
        co_return;
    if (loadedPatients.isFailure())
        failure = loadedPatients.failure().message;
    else
        patients = loadedPatients.data();
    if (failure.isEmpty()) {
        const Result<std::vector<HmsDoctorDto>> loadedDoctors = co_await m_service.getDoctors();
        if (!self)
            co_return;
        if (loadedDoctors.isFailure())
            failure = loadedDoctors.failure().message;
        else
            doctors = loadedDoctors.data();
    }
    if (failure.isEmpty()) {
        const Result<json> loadedTests = co_await m_service.getLabTests();
        if (!self)
            co_return;
        // The tests arrive as raw JSON, unlike the two typed lists. A failed request, a missing or
        // non-array "data" and an entry that fromJson rejects by throwing all end in the one catch
        // below. Tests read before such an entry are not used, because the failure ends the method
        // first.
        try {
            if (loadedTests.isFailure())
                throw std::runtime_error(loadedTests.failure().message.toStdString());
            const json* data = jsonField(loadedTests.data(), "data");
            if (!data || !data->is_array())
                throw std::runtime_error("type error: the tests are not a list");
            for (const json& t : *data)
                tests.push_back(LabTestMasterDto::fromJson(t));
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    // The spinner goes before either the error or the dialog appears.
    progress.close();
    if (!failure.isEmpty()) {
        toast(this, AppNotificationType::Error, QStringLiteral("Setup Data Error"), QStringLiteral("Failed to load lab setup data: ") + failure);
        co_return;
    }
    auto* dialog = new WalkInOrderDialog(m_service, std::move(patients), std::move(doctors), std::move(tests), this);
    const bool created = co_await askDialog(dialog);
    if (!created || !self)
        co_return;
    // Only the queue is loaded again; the order open in the inspector stays selected, with
    // whatever is typed into it.
    co_await m_hms.loadPendingLabOrders();
    if (!self)
        co_return;
    toast(this, AppNotificationType::Success, QStringLiteral("Lab Order Created"),
          QStringLiteral("Walk-in laboratory diagnostic order created successfully."));
}

} // namespace kelvora
