/*
 * Collects a customer, a file and optional details, then sends them as one upload. Typing in the
 * search field starts a coroutine whose matches fill m_found and the floating list row for row;
 * choosing a row copies that customer into m_customer, which from then on decides whether the
 * search box or the chip is visible. Both coroutines, search() and submit(), can outlast the
 * dialog, so each tests a guard after its wait before touching members. A generation counter
 * discards outdated searches, and m_uploading blocks a second upload while one is running.
 */
#include "features/prescriptions/widgets/upload_prescription_dialog.h"

#include "core/guarded.h"
#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "services/billing_service.h"
#include "features/prescriptions/providers/prescription_provider.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// Appended to the dialog's own style sheet, so it cascades to the search, doctor and notes fields
// without styling each one.
const QString kFieldStyle = QStringLiteral(
    "QLineEdit, QPlainTextEdit { border: 1px solid " CSS_GREY_300 "; border-radius: 8px; padding: 8px; background: white; }"
    "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid " CSS_PRIMARY "; }");

QLabel* iconLabel(const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(shellIconPixmap(icon, colour, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

// A missing part becomes empty text while the separator stays: a customer with only the phone 555
// gives " - 555".
QString UploadPrescriptionDialog::customerText(const Customer& customer)
{
    return customer.name.value_or(QString()) + QStringLiteral(" - ") + customer.phoneNumber.value_or(QString());
}

// Builds the whole form once, with the chip, the error text, the busy mark and the suggestions
// created hidden. Later methods only show, hide or refill these widgets.
UploadPrescriptionDialog::UploadPrescriptionDialog(ProviderContainer& container,
                                                   std::function<void(const PrescriptionResponse&)> uploaded,
                                                   FilePicker pickFiles, QWidget* parent)
    : QDialog(parent), m_container(container), m_uploaded(std::move(uploaded)), m_pickFiles(std::move(pickFiles))
{
    setObjectName(QStringLiteral("uploadPrescriptionDialog"));
    setWindowTitle(QStringLiteral("Upload Prescription"));
    setModal(true);
    setMaximumWidth(480);
    resize(480, 600);
    setStyleSheet(QStringLiteral("QDialog#uploadPrescriptionDialog { background: white; }") + kFieldStyle);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);

    // Title row.
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(iconLabel(QStringLiteral("upload"), AppColors::primary, 22, body));
    auto* title = new QLabel(QStringLiteral("Upload Prescription"), body);
    title->setObjectName(QStringLiteral("uploadDialogTitle"));
    title->setFont(interFont(18, QFont::Bold));
    titleRow->addWidget(title, 1);
    auto* close = new QPushButton(body);
    close->setObjectName(QStringLiteral("uploadDialogClose"));
    close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18));
    close->setFlat(true);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: " CSS_BORDER ";"));
    column->addWidget(divider);

    auto* customerLabel = new QLabel(QStringLiteral("Customer *"), body);
    customerLabel->setFont(interFont(13, QFont::DemiBold));
    column->addWidget(customerLabel);

    // The search, or the chip of the chosen customer.
    m_searchBox = new QWidget(body);
    // The error label lives inside the search box, so hiding the box for the chip hides the error
    // with it.
    auto* searchColumn = new QVBoxLayout(m_searchBox);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(4);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by name or phone..."));
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 16), QLineEdit::LeadingPosition);
    // The dialog watches the field's keys to steer the suggestion list while the focus stays in
    // the field; see eventFilter().
    m_search->installEventFilter(this);
    searchColumn->addWidget(m_search);
    m_customerError = new QLabel(m_searchBox);
    m_customerError->setObjectName(QStringLiteral("customerError"));
    m_customerError->setStyleSheet(QStringLiteral("color: " CSS_ERROR "; font-size: 12px;"));
    m_customerError->hide();
    searchColumn->addWidget(m_customerError);
    column->addWidget(m_searchBox);

    // The chip sits directly below the search box in the column, and showCustomer() shows one or
    // the other, so the choice appears to replace the search in place.
    m_chip = new QFrame(body);
    m_chip->setObjectName(QStringLiteral("customerChip"));
    m_chip->setStyleSheet(QStringLiteral("QFrame#customerChip { background: " CSS_PRIMARY_TINT "; border: 1px solid " CSS_TEAL_200 "; border-radius: 8px; }"));
    auto* chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(12, 8, 8, 8);
    chipRow->addWidget(iconLabel(QStringLiteral("person"), AppColors::primary, 20, m_chip));
    auto* chipText = new QVBoxLayout();
    chipText->setSpacing(0);
    m_chipName = new QLabel(m_chip);
    m_chipName->setObjectName(QStringLiteral("customerChipName"));
    m_chipName->setFont(interFont(14, QFont::DemiBold));
    m_chipName->setTextFormat(Qt::PlainText);
    m_chipPhone = new QLabel(m_chip);
    m_chipPhone->setObjectName(QStringLiteral("customerChipPhone"));
    m_chipPhone->setTextFormat(Qt::PlainText);
    m_chipPhone->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY ";"));
    chipText->addWidget(m_chipName);
    chipText->addWidget(m_chipPhone);
    chipRow->addLayout(chipText, 1);
    auto* chipClear = new QPushButton(m_chip);
    chipClear->setObjectName(QStringLiteral("customerChipClear"));
    chipClear->setIcon(shellIcon(QStringLiteral("close"), AppColors::error, 16));
    chipClear->setFlat(true);
    chipClear->setToolTip(QStringLiteral("Clear customer"));
    connect(chipClear, &QPushButton::clicked, this, &UploadPrescriptionDialog::clearCustomer);
    chipRow->addWidget(chipClear);
    m_chip->hide();
    column->addWidget(m_chip);

    // The file box.
    m_fileBox = new QPushButton(body);
    m_fileBox->setObjectName(QStringLiteral("fileBox"));
    // The button has no text of its own, and its size hint does not count the labels laid out
    // inside it, so the minimum height makes the room for them.
    m_fileBox->setMinimumHeight(110);
    m_fileBox->setCursor(Qt::PointingHandCursor);
    auto* boxColumn = new QVBoxLayout(m_fileBox);
    boxColumn->setAlignment(Qt::AlignCenter);
    m_fileIcon = iconLabel(QStringLiteral("cloudUpload"), AppColors::textGrey, 36, m_fileBox);
    boxColumn->addWidget(m_fileIcon, 0, Qt::AlignHCenter);
    m_fileText = new QLabel(QStringLiteral("Click to select file"), m_fileBox);
    m_fileText->setObjectName(QStringLiteral("fileBoxText"));
    m_fileText->setTextFormat(Qt::PlainText);
    m_fileText->setAlignment(Qt::AlignCenter);
    boxColumn->addWidget(m_fileText);
    auto* fileHint = new QLabel(QStringLiteral("JPG, PNG or PDF (max 25 MB)"), m_fileBox);
    fileHint->setAlignment(Qt::AlignCenter);
    fileHint->setStyleSheet(QStringLiteral("color: " CSS_HINT "; font-size: 11px;"));
    boxColumn->addWidget(fileHint);
    // Presses on the icon or the texts must land on the button itself. The loop runs after the
    // last label is added, since it only finds children that already exist.
    for (QLabel* label : m_fileBox->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fileBox->setStyleSheet(QStringLiteral("QPushButton#fileBox { border: 2px dashed " CSS_GREY_300 "; border-radius: 10px; background: " CSS_GREY_50 "; }"
                                            "QPushButton#fileBox:focus { border-color: " CSS_PRIMARY "; }"));
    connect(m_fileBox, &QPushButton::clicked, this, &UploadPrescriptionDialog::pickFile);
    column->addWidget(m_fileBox);

    m_doctor = new QLineEdit(body);
    m_doctor->setObjectName(QStringLiteral("doctorName"));
    m_doctor->setPlaceholderText(QStringLiteral("Doctor Name"));
    column->addWidget(m_doctor);
    m_notes = new QPlainTextEdit(body);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    // Tab moves on to the next widget instead of typing a tab into the notes, so the form can be
    // walked by keyboard.
    m_notes->setTabChangesFocus(true);
    // Room for two lines plus 24 pixels for padding and border: a line spacing of 16 gives 16 * 2
    // + 24 = 56.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 2 + 24);
    column->addWidget(m_notes);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), body);
    cancel->setObjectName(QStringLiteral("uploadCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_upload = new QPushButton(QStringLiteral("Upload"), body);
    m_upload->setObjectName(QStringLiteral("uploadSubmit"));
    m_upload->setIcon(shellIcon(QStringLiteral("upload"), AppColors::white, 16));
    // As the default button it also answers Enter pressed in a line edit, unless eventFilter() has
    // consumed that key for the suggestions.
    m_upload->setDefault(true);
    m_upload->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 8px; padding: 8px 18px; font-weight: 600; }")
                            + AppTheme::disabledButtonRules());
    m_busy = new BusyMark(m_upload, 16, AppColors::textGrey, BusyMark::Shape::Arc);
    // Placed by hand over the button's left edge, as the button has no layout; submit() removes
    // the button's icon while the mark is shown there.
    m_busy->move(10, 8);
    m_busy->hide();
    connect(m_upload, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(m_upload);
    column->addLayout(buttons);

    // The suggestions float over the form under the search field.
    m_suggestions = new QListWidget(this);
    // The parent is the dialog and not the scrolled body, so the list takes no place in the form's
    // layout and is not clipped by the scroll area. Its position is therefore in dialog
    // coordinates.
    m_suggestions->setObjectName(QStringLiteral("customerSuggestions"));
    m_suggestions->setMaximumSize(432, 200);
    m_suggestions->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid " CSS_BORDER "; border-radius: 8px; }"
                                                "QListWidget::item { padding: 6px; } QListWidget::item:selected { background: " CSS_HIGHLIGHT "; color: " CSS_TEXT "; }"));
    m_suggestions->hide();
    m_suggestions->installEventFilter(this);
    connect(m_suggestions, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_suggestions->row(item)); });
    // textEdited fires only for the user's typing. The setText() in choose() and the clear() in
    // clearCustomer() therefore start no search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { search(text); });
    m_search->setFocus();
}

UploadPrescriptionDialog::~UploadPrescriptionDialog()
{
    endGuards(this);
}

// The text is taken by value because the coroutine may still need it after the signal's argument
// is gone.
QCoro::Task<void> UploadPrescriptionDialog::search(QString text)
{
    // The number is taken before the blank test, so emptying the field also outdates a search
    // still under way; otherwise its late answer would reopen the list under an empty field.
    const quint64 generation = m_searchGeneration.next();
    if (text.trimmed().isEmpty()) {
        showSuggestions({});
        co_return;
    }
    const Guarded<UploadPrescriptionDialog> self(this);
    Result<std::vector<Customer>> found = co_await settled(m_container.read(billingServiceProvider).searchCustomers(text));
    // The guard is tested first because the other two conditions read members. An answer is
    // dropped when the dialog is gone, when a newer search has begun, or when a customer has been
    // chosen meanwhile.
    if (!self || !m_searchGeneration.isCurrent(generation) || m_customer)
        co_return;
    // A failed search looks the same as one without matches: the list is emptied and hidden.
    showSuggestions(found.isSuccess() ? std::move(found.data()) : std::vector<Customer>{});
}

// The rows are added in the order of m_found, and choose() relies on row n being m_found[n]. Any
// sorting or filtering of the list alone would pick the wrong customer.
void UploadPrescriptionDialog::showSuggestions(std::vector<Customer> found)
{
    m_found = std::move(found);
    m_suggestions->clear();
    for (const Customer& c : m_found) {
        auto* item = new QListWidgetItem(m_suggestions);
        const QString phone = c.phoneNumber.value_or(QString());
        // The phone goes on a second line, and the line break is left out with it when there is
        // none.
        item->setText(c.name.value_or(QString()) + (phone.isEmpty() ? QString() : QStringLiteral("\n") + phone));
        item->setIcon(shellIcon(QStringLiteral("person"), AppColors::textGrey, 16));
    }
    m_suggestions->setVisible(!m_found.empty());
    if (!m_found.empty())
        placeSuggestions();
}

void UploadPrescriptionDialog::placeSuggestions()
{
    // The field lies inside the scrolled body, so its lower edge is mapped to the dialog's
    // coordinates, with a gap of 2 pixels.
    const QPoint at = m_search->mapTo(this, QPoint(0, m_search->height() + 2));
    // Height is counted for at most four rows: one match gives 1 * 46 + 6 = 52 pixels, and four or
    // more give 190. Further matches are reached by scrolling.
    const int rows = std::min<int>(int(m_found.size()), 4);
    m_suggestions->setGeometry(at.x(), at.y(), std::min(432, m_search->width()), std::min(200, rows * 46 + 6));
    m_suggestions->raise();
}

// A visible list has to follow the field, since no layout moves it. A hidden one is placed when
// showSuggestions() next shows it.
void UploadPrescriptionDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_suggestions->isVisible())
        placeSuggestions();
}

// Returning true consumes the key. This keeps Enter from reaching the default Upload button and
// Escape from closing the dialog while the user is dealing with the suggestions. With the list
// hidden, the field's keys take their usual course.
bool UploadPrescriptionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_search && m_suggestions->isVisible()) {
            if (key->key() == Qt::Key_Down) {
                m_suggestions->setFocus();
                m_suggestions->setCurrentRow(0);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter in the field takes the first match without going into the list.
                choose(0);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                m_suggestions->hide();
                return true;
            }
        }
        if (watched == m_suggestions) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                choose(m_suggestions->currentRow());
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                m_suggestions->hide();
                // Focus returns to the field, as the list that held it has just been hidden.
                m_search->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void UploadPrescriptionDialog::choose(int row)
{
    // Covers a list without a current row, which reports -1, and an empty m_found; both leave the
    // form as it is.
    if (row < 0 || row >= int(m_found.size()))
        return;
    // A copy, so the choice survives when m_found is replaced by later results.
    m_customer = m_found.at(size_t(row));
    m_searchGeneration.invalidate(); // a search still on its way shows nothing
    m_search->setText(customerText(*m_customer));
    m_customerError->hide();
    m_suggestions->hide();
    showCustomer();
    m_fileBox->setFocus();
}

// Undoes choose() but leaves the file, doctor and notes alone. The search box is made visible
// again before its field is given the focus.
void UploadPrescriptionDialog::clearCustomer()
{
    m_customer.reset();
    m_customerError->hide();
    m_search->clear();
    showCustomer();
    m_search->setFocus();
}

void UploadPrescriptionDialog::showCustomer()
{
    m_searchBox->setVisible(!m_customer);
    m_chip->setVisible(m_customer.has_value());
    if (m_customer) {
        // "Unknown" stands in only for a name that is absent; a name that is present but empty is
        // shown empty.
        m_chipName->setText(m_customer->name.value_or(QStringLiteral("Unknown")));
        const QString phone = m_customer->phoneNumber.value_or(QString());
        m_chipPhone->setText(phone);
        m_chipPhone->setVisible(!phone.isEmpty());
    }
}

// Records the path for submit() and marks the box as filled. Picking again replaces the earlier
// file.
void UploadPrescriptionDialog::pickFile()
{
    const QStringList paths = pickFiles(
        m_pickFiles, {QStringLiteral("Select Prescription"), QStringLiteral("Prescription (*.jpg *.jpeg *.png *.pdf)"), false}, this);
    // A cancelled question, or a file reported without a path, changes nothing.
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    const QString path = paths.first();
    m_filePath = path;
    m_fileName = QFileInfo(path).fileName();
    m_fileText->setText(m_fileName);
    m_fileText->setStyleSheet(QStringLiteral("color: " CSS_PRIMARY "; font-weight: 600;"));
    m_fileIcon->setPixmap(shellIconPixmap(QStringLiteral("checkCircle"), AppColors::primary, 36));
    m_fileBox->setStyleSheet(QStringLiteral("QPushButton#fileBox { border: 2px dashed " CSS_PRIMARY "; border-radius: 10px; background: " CSS_PRIMARY_TINT "; }"));
}

QCoro::Task<void> UploadPrescriptionDialog::submit()
{
    // The disabled button already stops clicks; this flag also stops any other call while an
    // upload is waiting.
    if (m_uploading)
        co_return;
    // The checks run in the order customer, file, customer id, and stop at the first failure, so
    // one message is shown at a time and nothing in the form is lost.
    if (!m_customer) {
        m_customerError->setText(QStringLiteral("Please select a customer"));
        m_customerError->show();
        co_return;
    }
    m_customerError->hide();
    if (m_filePath.isEmpty()) {
        AppNotification::snackBar(this, QStringLiteral("Please select a file"), {.background = SnackColors::red});
        co_return;
    }
    // Copied out of m_customer because the chip can still be cleared during the upload, which
    // would empty that optional.
    const std::optional<QString> customerId = m_customer->id;
    if (!customerId || customerId->isEmpty()) {
        AppNotification::snackBar(this, QStringLiteral("The selected customer has no id; choose the customer again"),
                                  {.background = SnackColors::red});
        co_return;
    }
    m_uploading = true;
    m_upload->setEnabled(false);
    m_upload->setText(QStringLiteral("Uploading..."));
    m_upload->setIcon(QIcon());
    m_busy->show();

    // Two guards, since the dialog and the notifier can go away independently during the wait. The
    // first protects the members here, the second the holder reference read after a failure.
    const Guarded<UploadPrescriptionDialog> self(this);
    ProviderContainer* container = &m_container;
    auto& holder = container->read(prescriptionUploadProvider);
    const Guarded<PrescriptionUploadNotifier> holderAlive(&holder);
    // The fields are read once, before the wait, so edits made during the upload do not change
    // what is sent.
    const QString doctor = m_doctor->text().trimmed();
    const QString notes = m_notes->toPlainText().trimmed();
    const QString fileName = m_fileName.isEmpty() ? QStringLiteral("prescription") : m_fileName;
    std::optional<PrescriptionResponse> created = co_await holder.upload(*customerId, doctor, fileName, m_filePath, notes);
    // With the dialog gone there is no button to restore, and the uploaded callback is not called
    // either.
    if (!self)
        co_return;
    // The button is restored for success and failure alike, before the result is looked at, so a
    // failed upload can be tried again at once.
    m_uploading = false;
    m_upload->setEnabled(true);
    m_upload->setText(QStringLiteral("Upload"));
    m_upload->setIcon(shellIcon(QStringLiteral("upload"), AppColors::white, 16));
    m_busy->hide();
    if (created) {
        // The parent is fetched before the callback and accept(), and the success message goes on
        // it because this dialog is closing. Without a parent the dialog itself is used.
        QWidget* context = parentWidget();
        if (m_uploaded)
            m_uploaded(*created);
        accept();
        AppNotification::snackBar(context ? context : this, QStringLiteral("Prescription uploaded"),
                                  {.background = SnackColors::green});
        co_return;
    }
    // The notifier's own message is used if it is still alive and has one; otherwise the general
    // text below is shown.
    const std::optional<QString> error = holderAlive ? holder.state().errorMessage : std::nullopt;
    AppNotification::snackBar(this, error.value_or(QStringLiteral("Failed to upload prescription")),
                              {.background = SnackColors::red});
}

} // namespace kelvora
