/*
 * Builds the shell that a master's form stands in, and the parts the form fills it with. The
 * constructor lays out the header, an empty fields area and the buttons in that order, so whatever
 * a form adds later lands between them. A form should add its fields before it is first shown,
 * because that showing walks them once to set the Tab order and the focus. Cancel, the close
 * button and Escape all end in reject(), which a running save blocks through m_saving.
 */
#include "features/hms/widgets/master_form_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/elided_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

// `texts` is moved into m_texts, so the body reads the member and not the parameter. Part names
// are built from `name`: with "doctorForm" the save button is "doctorFormSave".
MasterFormDialog::MasterFormDialog(const QString& name, Texts texts, QWidget* parent) : QDialog(parent), m_texts(std::move(texts))
{
    setObjectName(name);
    setModal(true);
    setWindowTitle(m_texts.title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(m_texts.icon, AppColors::primary, 26));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(m_texts.title, this);
    AppTypography::h2().withSize(18).applyTo(title);
    auto* subtitle = new QLabel(m_texts.subtitle, this);
    subtitle->setWordWrap(true);
    AppTypography::caption().applyTo(subtitle);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_close = new QPushButton(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18), QString(), this);
    m_close->setObjectName(name + QStringLiteral("Close"));
    m_close->setFlat(true);
    // A push button in a dialog takes Enter for itself by default. With that off here and on
    // Cancel, Enter in a line field goes to the save button, the dialog's default.
    m_close->setAutoDefault(false);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_fields = new QWidget(this);
    m_fieldsLayout = new QVBoxLayout(m_fields);
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_fieldsLayout->setSpacing(8);
    column->addWidget(m_fields);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = hmsSecondaryButton(QStringLiteral("Cancel"), name + QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    m_save = new SendButton(m_texts.save, name + QStringLiteral("Save"), this);
    m_save->setIcon(shellIcon(QStringLiteral("check"), AppColors::white, 16));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &MasterFormDialog::reject);
    connect(m_close, &QPushButton::clicked, this, &MasterFormDialog::reject);
}

MasterFormDialog::~MasterFormDialog() { endGuards(this); }

void MasterFormDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    growToFit();
    QWidget* first = nullptr;
    QWidget* last = nullptr;
    // The focus chain is a ring through the whole window, in order of creation unless changed. The
    // walk therefore starts at the fields area, ends on coming back to it, and skips what lies
    // outside it or takes no Tab, such as the captions.
    for (QWidget* w = m_fields->nextInFocusChain(); w && w != m_fields; w = w->nextInFocusChain()) {
        if (!m_fields->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!first)
            first = w;
        last = w;
    }
    if (!first)
        return;
    // The close button is created before the fields and would come before them in the chain. Each
    // call places its second widget right after its first, so the three build on one another in
    // this order.
    QWidget::setTabOrder(last, m_cancel);
    QWidget::setTabOrder(m_cancel, m_save);
    QWidget::setTabOrder(m_save, m_close);
    first->setFocus(Qt::TabFocusReason);
}

bool MasterFormDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible())
        growToFit();
    return handled;
}

void MasterFormDialog::growToFit()
{
    // The wrapped subtitle makes the layout's height follow its width, and a window so laid out is not
    // grown when its fields grow after it shows (the head doctors' list arriving): the layout would
    // squeeze the fields below their height instead. It grows here, and never shrinks under the pointer.
    if (const int needed = layout()->totalHeightForWidth(width()); needed > height())
        resize(width(), needed);
}

void MasterFormDialog::reject()
{
    // While a save runs the call is swallowed and the dialog stays open. sendSave closes through
    // accept(), which this check does not touch.
    if (!m_saving)
        QDialog::reject();
}

void MasterFormDialog::setSaving(bool saving)
{
    m_saving = saving;
    // Disabling the area disables each field in it; enabling it again leaves a field that the form
    // had disabled itself disabled.
    m_fields->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_close->setEnabled(!saving);
    m_save->setBusy(saving);
}

// Row 0 holds the captions, row 1 the fields, row 2 the messages. With stretches of 2 and 1 the
// left field gets about two thirds of the width. When just one cell has a message, its line is
// kept under both.
void MasterFormDialog::addSideBySide(Cell left, Cell right, int leftStretch, int rightStretch)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    int column = 0;
    for (const Cell& cell : {left, right}) {
        grid->addWidget(formCaption(cell.caption, m_fields), 0, column);
        grid->addWidget(cell.field, 1, column);
        if (cell.error) {
            keepPlaceWhenHidden(cell.error);
            grid->addWidget(cell.error, 2, column);
        }
        ++column;
    }
    grid->setColumnStretch(0, leftStretch);
    grid->setColumnStretch(1, rightStretch);
    m_fieldsLayout->addLayout(grid);
}

QLineEdit* MasterFormDialog::lineField(const QString& name, const QString& hint)
{
    auto* field = new QLineEdit(m_fields);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    return field;
}

// Moves the field into a holder beside the sign, so the caller lays out the returned holder and
// not the field. The number hint only steers on-screen keyboards; other characters can still be
// typed.
QWidget* MasterFormDialog::rupeeField(QLineEdit* field)
{
    auto* holder = new QWidget(m_fields);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("₹ "), holder));
    field->setParent(holder);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(field, 1);
    return holder;
}

// Leaves the bar and the drop-down visible and the red line hidden; showChoiceState then sets all
// three to the list's state. The widgets belong to the fields area, so the returned struct holds
// plain pointers and may be copied.
MasterFormDialog::Choice MasterFormDialog::addChoice(const QString& caption, const QString& name, QWidget* leading)
{
    Choice c;
    m_fieldsLayout->addWidget(formCaption(caption, m_fields));
    c.loading = new QProgressBar(m_fields);
    c.loading->setObjectName(name + QStringLiteral("Loading"));
    c.loading->setRange(0, 0);
    c.loading->setTextVisible(false);
    c.loading->setFixedHeight(4);
    m_fieldsLayout->addWidget(c.loading);
    c.failed = formError(name + QStringLiteral("Failed"), m_fields);
    c.failed->setWordWrap(true);
    m_fieldsLayout->addWidget(c.failed);
    auto* row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading);
    c.box = new QComboBox(m_fields);
    fitNamesToBox(c.box); // names from data
    c.box->setObjectName(name);
    row->addWidget(c.box, 1);
    c.clear = new QToolButton(m_fields);
    c.clear->setObjectName(name + QStringLiteral("Clear"));
    c.clear->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 16));
    c.clear->setToolTip(QStringLiteral("Clear"));
    c.clear->setAutoRaise(true);
    c.clear->hide();
    row->addWidget(c.clear);
    m_fieldsLayout->addLayout(row);
    return c;
}

QCheckBox* MasterFormDialog::addActiveSwitch(const QString& name, const QString& caption, const QString& onLine, const QString& offLine)
{
    auto* box = new QFrame(m_fields);
    box->setObjectName(name + QStringLiteral("Box"));
    // The rule names the frame by its object name, so the border is not repeated on the labels
    // inside, which are frames too.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                           .arg(box->objectName(), AppColors::greyBar.name(), AppColors::border.name()));
    auto* row = new QHBoxLayout(box);
    auto* texts = new QVBoxLayout;
    texts->addWidget(formCaption(caption, box));
    auto* line = new QLabel(box);
    line->setObjectName(name + QStringLiteral("Line"));
    AppTypography::caption().applyTo(line);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* toggle = new QCheckBox(box);
    toggle->setObjectName(name);
    toggle->setAccessibleName(caption);
    row->addWidget(toggle);
    m_fieldsLayout->addWidget(box);
    // Called once by hand, because toggled comes only with a change: the switch starts off, so the
    // line starts with `offLine`.
    const auto follow = [line, toggle, onLine, offLine] { line->setText(toggle->isChecked() ? onLine : offLine); };
    follow();
    connect(toggle, &QCheckBox::toggled, line, follow);
    return toggle;
}

QLabel* formCaption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    AppTypography::semiBold().withSize(13).applyTo(l);
    return l;
}

QLabel* formError(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    AppTypography::caption().withColor(AppColors::error).applyTo(l);
    l->hide();
    return l;
}

void keepPlaceWhenHidden(QLabel* message)
{
    QSizePolicy policy = message->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    message->setSizePolicy(policy);
}

void showFormError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void capitaliseAsTyped(QLineEdit* code)
{
    // textEdited comes only from the user's editing, so the setText here does not call the handler
    // again. setText moves the cursor to the end: with an x typed inside "AB" the cursor stands at
    // 2 of "AXB" and would jump to 3 if it were not put back.
    QObject::connect(code, &QLineEdit::textEdited, code, [code](const QString& t) {
        const int at = code->cursorPosition();
        code->setText(t.toUpper());
        code->setCursorPosition(at);
    });
}

void suggestCodeFrom(QLineEdit* name, QLineEdit* code, const QString& suffix)
{
    // textChanged also fires when the name is set by code. The first suggestion stops further
    // ones, as the code is no longer empty; when none comes, the next change tries again, and so
    // it does after the user clears the code. capitaliseAsTyped does not see the suggestion, since
    // setText sends no textEdited.
    QObject::connect(name, &QLineEdit::textChanged, code, [code, suffix](const QString& typed) {
        if (!code->text().isEmpty())
            return;
        if (std::optional<QString> suggested = hms::suggestedCode(typed, suffix))
            code->setText(*suggested);
    });
}

} // namespace kelvora
