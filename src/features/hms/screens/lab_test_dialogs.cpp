/*
 * Two modal forms that create or edit an entry of the lab catalogue: a single test, and a panel
 * that bundles several tests at one price. In both, the constructor builds the fields, filled from
 * the entry being edited if there is one, and save() runs check(), builds the request body, waits
 * for the service, then closes the dialog and calls the saved callback. A failed save keeps the
 * dialog open with its input. The panel form also keeps m_selection as the one record of the
 * chosen tests, from which the list and the summary are redrawn.
 */
#include "features/hms/screens/lab_test_dialogs.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/amount_text.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/icons/shell_icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

namespace {

using namespace hms;

// The object name given here identifies the field within the dialog; the text is empty for a new
// entry and the stored value for an edit.
QLineEdit* field(const QString& hint, const QString& name, QWidget* parent, const QString& text = {})
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(hmsFieldStyle());
    return edit;
}

// A price field with "₹ " before it.
QWidget* rupeeField(QLineEdit* edit, QWidget* parent)
{
    // Only a hint for on-screen keyboards: it does not stop other characters from being typed, so
    // checkPrice() still has to judge the text.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("₹ "), row));
    // Adding the edit to this row's layout makes the row its parent, whatever parent it was
    // created with. The dialog keeps its own pointer to the edit and reads the price through that.
    layout->addWidget(edit, 1);
    return row;
}

QHBoxLayout* titleRow(const QString& icon, const QString& title, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* picture = new QLabel(parent);
    picture->setPixmap(shellIconPixmap(icon, AppColors::primary, 22));
    auto* label = new QLabel(title, parent);
    // Derived from the parent's name, so the dialog must set its object name before calling this:
    // "labTestDialog" gives "labTestDialogTitle".
    label->setObjectName(parent->objectName() + QStringLiteral("Title"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 700;").arg(AppColors::text.name()));
    row->addWidget(picture);
    row->addWidget(label, 1);
    return row;
}

// "Price required" for an empty text, "Valid number" for anything but a number of 0 or more.
bool checkPrice(LabelledField* labelled, const QLineEdit* edit)
{
    // Emptiness is tested first so that a missing price and an unreadable one get different
    // messages; blanks alone count as missing.
    if (edit->text().trimmed().isEmpty()) {
        labelled->setMessage(QStringLiteral("Price required"));
        return false;
    }
    if (!readAmount(edit->text())) {
        labelled->setMessage(QStringLiteral("Valid number"));
        return false;
    }
    // Clears the message of an earlier attempt, which would otherwise stay under a field that has
    // since been corrected.
    labelled->setMessage({});
    return true;
}

// Blanks alone do not count as filled. The message is set on every call, so a corrected field
// loses its old one.
bool checkFilled(LabelledField* labelled, const QLineEdit* edit, const QString& message)
{
    const bool ok = !edit->text().trimmed().isEmpty();
    labelled->setMessage(ok ? QString() : message);
    return ok;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

// --- test ---

LabTestDialog::LabTestDialog(QStringList categories, std::optional<LabTestMasterDto> editing, HmsService& service,
                             std::function<void()> saved, QWidget* parent)
    : QDialog(parent), m_editing(std::move(editing)), m_service(service), m_saved(std::move(saved)), m_categories(std::move(categories))
{
    setObjectName(QStringLiteral("labTestDialog"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    const QString title = m_editing ? QStringLiteral("Edit Diagnostic Test") : QStringLiteral("Add New Diagnostic Test");
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 16);
    column->setSpacing(12);
    column->addLayout(titleRow(QStringLiteral("science"), title, this));

    // Made without a parent because the scroll area below takes ownership of it. The grid inside
    // has five columns, shared as two and three in rows with two fields and spanned whole by the
    // long ones.
    auto* form = new QWidget;
    form->setFixedWidth(520);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    m_code = field(QStringLiteral("e.g. CBC-01, HbA1c"), QStringLiteral("labTestCode"), form, m_editing ? m_editing->testCode : QString());
    m_category = new QComboBox(form);
    m_category->setObjectName(QStringLiteral("labTestCategory"));
    m_category->setMinimumHeight(36);
    m_category->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; background: white; }")
                                  .arg(AppColors::border.name())
                              + kComboArrowRules);
    m_category->addItems(m_categories);
    // The chosen category is kept apart from the combo box, because the stored one need not be in
    // the list. If an edited test has "Serology" and the list lacks it, indexOf() gives -1 and the
    // box shows no choice, but m_chosenCategory still holds "Serology" and saving sends it
    // unchanged. A new test starts with the first category, or "Hematology" when the list is
    // empty.
    m_chosenCategory = m_editing && !m_editing->category.isEmpty()
                           ? m_editing->category
                           : (m_categories.isEmpty() ? QStringLiteral("Hematology") : m_categories.first());
    m_category->setCurrentIndex(int(m_categories.indexOf(m_chosenCategory)));
    // activated is emitted for a choice made by the user and not for setCurrentIndex(), so setting
    // up the box cannot overwrite the stored category.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_chosenCategory = m_category->itemText(index);
    });
    m_name = field(QStringLiteral("e.g. Complete Blood Count with Differential"), QStringLiteral("labTestName"), form,
                   m_editing ? m_editing->testName : QString());
    // An edit starts from the stored price exactly, so saving untouched sends it unchanged.
    m_price = field(QStringLiteral("350"), QStringLiteral("labTestPrice"), form, m_editing ? amountField(m_editing->price) : QString());
    m_unit = field(QStringLiteral("e.g. g/dL, mg/dL, %"), QStringLiteral("labTestUnit"), form,
                   m_editing ? m_editing->unit.value_or(QString()) : QString());
    m_range = field(QStringLiteral("e.g. 13.5 - 17.5 (Male), 12.0 - 15.5 (Female)"), QStringLiteral("labTestRange"), form,
                    m_editing ? m_editing->normalRange.value_or(QString()) : QString());
    m_codeField = new LabelledField(QStringLiteral("Test Code *"), m_code, form);
    m_nameField = new LabelledField(QStringLiteral("Test Name *"), m_name, form);
    // The labelled field wraps the whole row with the rupee sign, while m_price stays the edit
    // inside it.
    m_priceField = new LabelledField(QStringLiteral("Base Price (₹) *"), rupeeField(m_price, form), form);
    grid->addWidget(m_codeField, 0, 0, 1, 2);
    grid->addWidget(new LabelledField(QStringLiteral("Category *"), m_category, form), 0, 2, 1, 3);
    grid->addWidget(m_nameField, 1, 0, 1, 5);
    grid->addWidget(m_priceField, 2, 0, 1, 2);
    grid->addWidget(new LabelledField(QStringLiteral("Unit of Measure"), m_unit, form), 2, 2, 1, 3);
    grid->addWidget(new LabelledField(QStringLiteral("Normal Reference Range"), m_range, form), 3, 0, 1, 5);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    scroll->setMinimumWidth(form->width() + 4);
    // The dialog asks for the form's full height only up to 420; a taller form scrolls, which
    // keeps the buttons below it on small screens.
    scroll->setMinimumHeight(std::min(form->sizeHint().height() + 4, 420));
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("labTestCancel"), this);
    // Push buttons in a QDialog are auto-default, so Enter pressed in a text field could otherwise
    // trigger Cancel and lose the input.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new SendButton(m_editing ? QStringLiteral("Update Test") : QStringLiteral("Save Test"), QStringLiteral("labTestSave"), this);
    m_save->setIcon(shellIcon(QStringLiteral("check"), AppColors::white, 16));
    m_save->setMinimumWidth(140);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
}

// Ends the guards before the members are destroyed, so a save still waiting for the server does
// not come back to a dialog that is gone.
LabTestDialog::~LabTestDialog() { endGuards(this); }

bool LabTestDialog::check()
{
    // Each check is run into its own variable before they are combined: joined directly with &&,
    // the first failure would skip the others and the user would see one message at a time.
    const bool code = checkFilled(m_codeField, m_code, QStringLiteral("Code required"));
    const bool name = checkFilled(m_nameField, m_name, QStringLiteral("Test name is required"));
    const bool price = checkPrice(m_priceField, m_price);
    return code && name && price;
}

QCoro::Task<void> LabTestDialog::save()
{
    // A second click during a request is ignored, and check() must pass before the body is built,
    // since the body is dereferenced below without a further test.
    if (m_saving || !check())
        co_return;
    const std::optional<json> body = labTestBody({m_code->text(), m_name->text(), m_chosenCategory, m_price->text(),
                                                  m_range->text(), m_unit->text()});
    // Taken before the wait, so the notification names the test as it was sent even if the field
    // is edited meanwhile.
    const QString name = m_name->text().trimmed();
    const bool editing = m_editing.has_value();
    const StillShown<LabTestDialog> self(this);
    // A copy in the coroutine's frame, because the callback is also called when the dialog has
    // gone and m_saved with it.
    const std::function<void()> saved = m_saved;
    m_saving = true;
    m_save->setBusy(true);
    Result<void> done = Success<void>{};
    if (editing) {
        done = co_await m_service.updateLabTest(m_editing->id, *body);
    } else {
        // Creating returns the new test while updating returns nothing. Only a failure is carried
        // over into done, so both ways share the handling below; the returned test itself is not
        // used.
        const Result<LabTestMasterDto> created = co_await m_service.createLabTest(*body);
        if (created.isFailure())
            done = created.failure();
    }
    if (done.isFailure()) {
        if (!self)
            co_return;
        // The form is unlocked with its input intact for another try. After a success it is not
        // unlocked, because the dialog closes.
        m_saving = false;
        m_save->setBusy(false);
        AppNotification::show(this, shownError(done.failure().message), AppNotificationType::Error, {.title = QStringLiteral("Save Failed")});
        co_return;
    }
    if (self) {
        // The notification goes over the parent, since the dialog has just been closed by
        // accept(); the dialog itself is used only when it has no parent.
        QWidget* over = parentWidget();
        accept();
        AppNotification::show(over ? over : this,
                              QStringLiteral("Diagnostic test ") + quoted(name) + QStringLiteral(" saved to master catalog."),
                              AppNotificationType::Success,
                              {.title = editing ? QStringLiteral("Test Updated") : QStringLiteral("Test Created")});
    }
    // Runs after every successful save, outside the guard's test: the catalogue has changed on the
    // server even if the dialog was closed during the wait, and the owner still has to hear of it.
    if (saved)
        saved();
}

// --- panel ---

LabPanelDialog::LabPanelDialog(std::vector<LabTestMasterDto> tests, std::optional<LabPanelDto> editing, HmsService& service,
                               std::function<void()> saved, QWidget* parent)
    : QDialog(parent), m_tests(std::move(tests)), m_editing(std::move(editing)), m_service(service), m_saved(std::move(saved))
{
    setObjectName(QStringLiteral("labPanelDialog"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    const QString title = m_editing ? QStringLiteral("Edit Diagnostic Panel Bundle") : QStringLiteral("Create Diagnostic Panel Bundle");
    setWindowTitle(title);
    // An edit starts with the panel's present tests selected. This has to come before
    // showCandidates() at the end, which takes the tick of each row from the selection.
    if (m_editing)
        m_selection = hms::PanelSelection(m_editing->tests);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 16);
    column->setSpacing(12);
    column->addLayout(titleRow(QStringLiteral("biotech"), title, this));

    auto* form = new QWidget;
    form->setFixedWidth(580);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    m_code = field(QStringLiteral("e.g. LFT-01, LIPID-P"), QStringLiteral("labPanelCode"), form, m_editing ? m_editing->panelCode : QString());
    m_price = field(QStringLiteral("850"), QStringLiteral("labPanelPrice"), form, m_editing ? amountField(m_editing->price) : QString());
    m_name = field(QStringLiteral("e.g. Liver Function Test Profile (LFT)"), QStringLiteral("labPanelName"), form,
                   m_editing ? m_editing->panelName : QString());
    m_codeField = new LabelledField(QStringLiteral("Panel Code *"), m_code, form);
    m_priceField = new LabelledField(QStringLiteral("Bundle Package Price (₹) *"), rupeeField(m_price, form), form);
    m_nameField = new LabelledField(QStringLiteral("Panel Name *"), m_name, form);
    grid->addWidget(m_codeField, 0, 0, 1, 2);
    grid->addWidget(m_priceField, 0, 2, 1, 3);
    grid->addWidget(m_nameField, 1, 0, 1, 5);
    auto* included = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Bundle Included Tests *"), form);
    heading->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(AppColors::textSecondary.name()));
    m_summary = new QLabel(form);
    m_summary->setObjectName(QStringLiteral("labPanelSummary"));
    m_summary->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::primaryDark.name()));
    included->addWidget(heading);
    included->addStretch(1);
    included->addWidget(m_summary);
    grid->addLayout(included, 2, 0, 1, 5);
    m_search = field(QStringLiteral("Search tests to add into panel..."), QStringLiteral("labPanelSearch"), form);
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::hint, 16), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &LabPanelDialog::showCandidates);
    grid->addWidget(m_search, 3, 0, 1, 5);
    m_list = new QListWidget(form);
    m_list->setObjectName(QStringLiteral("labPanelTests"));
    m_list->setFixedHeight(200);
    m_list->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid %1; border-radius: 8px; }"
                                         "QListWidget::item { border-bottom: 1px solid %2; padding: 4px; }")
                              .arg(AppColors::border.name(), AppColors::greyBar.name()));
    // itemChanged is emitted for changes made by code as well as by the user, so code that alters
    // rows blocks the list's signals first.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        setChecked(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
    m_none = new QLabel(QStringLiteral("No diagnostic tests matching search."), form);
    m_none->setObjectName(QStringLiteral("labPanelNoTests"));
    m_none->setAlignment(Qt::AlignCenter);
    m_none->setFixedHeight(200);
    m_none->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2; border-radius: 8px;").arg(AppColors::textGrey.name(), AppColors::border.name()));
    grid->addWidget(m_list, 4, 0, 1, 5);
    // The list and the "no tests" text share one grid cell and the same height of 200.
    // showCandidates() shows one of them at a time, so the form does not jump while the user
    // searches.
    grid->addWidget(m_none, 4, 0, 1, 5);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    scroll->setMinimumWidth(form->width() + 4);
    scroll->setMinimumHeight(std::min(form->sizeHint().height() + 4, 520));
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("labPanelCancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new SendButton(m_editing ? QStringLiteral("Update Panel") : QStringLiteral("Create Panel"), QStringLiteral("labPanelSave"), this);
    m_save->setIcon(shellIcon(QStringLiteral("check"), AppColors::white, 16));
    m_save->setMinimumWidth(150);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Called last because the two functions use the list, the price field and the save button,
    // which must all exist by then.
    showCandidates();
    showSummary();
}

LabPanelDialog::~LabPanelDialog() { endGuards(this); }

// Rebuilds the rows for the current search text. Ticks are read from m_selection and not from the
// old rows, so a test that was ticked and then filtered out by the search stays in the panel and
// is ticked again when its row returns.
void LabPanelDialog::showCandidates()
{
    // Without this, setting the id on a new row would already emit itemChanged while the row is
    // still unticked, and setChecked() would take a selected test out of the selection.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const auto found = panelCandidates(m_tests, m_search->text());
    for (const LabTestMasterDto* t : found) {
        auto* item = new QListWidgetItem(t->testName + QStringLiteral("\n") + t->testCode + QStringLiteral(" • ") + t->category
                                             + QStringLiteral("   ") + formatRupeesWhole(t->price),
                                         m_list);
        item->setData(Qt::UserRole, t->id);
        // The rows can be ticked but not selected, so there is no highlight that could be mistaken
        // for a choice.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_selection.contains(t->id) ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setVisible(!found.empty());
    m_none->setVisible(found.empty());
}

// Redraws what depends on the selection: the count and sum, the price suggestion and the save
// button. It must run after a change of m_selection or m_saving, or the button keeps its old
// state.
void LabPanelDialog::showSummary()
{
    const double sum = m_selection.sum(m_tests);
    m_summary->setText(QStringLiteral("%1 tests (Sum: %2)").arg(m_selection.ids().size()).arg(formatRupeesWhole(sum)));
    // The suggested price is the sum rounded to whole rupees, halves upwards: 849.5 suggests "850"
    // and 1250.4 suggests "1250". With no tests, or only free ones, the fixed example is shown.
    m_price->setPlaceholderText(sum > 0 ? QString::number(std::llround(sum)) : QStringLiteral("850"));
    // The button also stays off while a save is running, so ticking a test during the wait does
    // not enable it again.
    m_save->setEnabled(!m_saving && !m_selection.ids().empty());
}

// Takes in a change of one test, from a click on its row or from a direct call, and brings the
// selection, the row and the summary into line.
void LabPanelDialog::setChecked(const QString& testId, bool checked)
{
    m_selection.set(testId, checked);
    // The price follows the selection only while the user has typed none.
    if (m_price->text().isEmpty()) {
        const double sum = m_selection.sum(m_tests);
        m_price->setText(QString::number(std::llround(sum)));
    }
    // After a click the row already has this state; after a direct call it is updated here. A test
    // hidden by the search has no row, and then only the selection changes. The blocker keeps
    // setCheckState() from calling back into this function.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == testId) {
            const QSignalBlocker quiet(m_list);
            m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    showSummary();
}

bool LabPanelDialog::check()
{
    const bool code = checkFilled(m_codeField, m_code, QStringLiteral("Code required"));
    const bool price = checkPrice(m_priceField, m_price);
    const bool name = checkFilled(m_nameField, m_name, QStringLiteral("Panel name required"));
    // An empty selection fails without a message of its own; showSummary() has disabled the button
    // in that case, and the count beside the heading reads 0.
    return code && price && name && !m_selection.ids().empty();
}

// Follows the same course as the test dialog's save(): the body is made from the fields and the
// selected ids before the wait, so later ticks do not alter what is sent.
QCoro::Task<void> LabPanelDialog::save()
{
    if (m_saving || !check())
        co_return;
    const std::optional<json> body = labPanelBody({m_code->text(), m_name->text(), m_price->text(), m_selection.ids()});
    const bool editing = m_editing.has_value();
    const StillShown<LabPanelDialog> self(this);
    // Copied for the same reason as in the test dialog: it is called after a success even when the
    // dialog no longer exists.
    const std::function<void()> saved = m_saved;
    m_saving = true;
    m_save->setBusy(true);
    Result<void> done = Success<void>{};
    if (editing)
        done = co_await m_service.updateLabPanel(m_editing->id, *body);
    else
        done = co_await m_service.createLabPanel(*body);
    if (done.isFailure()) {
        if (!self)
            co_return;
        m_saving = false;
        m_save->setBusy(false);
        // Comes after m_saving is cleared, because it sets the button from that flag and from the
        // selection, which may have been emptied during the wait.
        showSummary();
        AppNotification::show(this, shownError(done.failure().message), AppNotificationType::Error, {.title = QStringLiteral("Save Failed")});
        co_return;
    }
    if (self) {
        QWidget* over = parentWidget();
        accept();
        AppNotification::show(over ? over : this, QStringLiteral("Diagnostic panel package saved successfully."), AppNotificationType::Success,
                              {.title = editing ? QStringLiteral("Panel Updated") : QStringLiteral("Panel Created")});
    }
    // Not tied to the guard, so the owner learns of the stored panel even if the dialog has gone.
    if (saved)
        saved();
}

} // namespace kelvora
