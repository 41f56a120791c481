/*
 * Builds a modal form for a new supplier, as a dialog or as a sheet along the window's bottom, and
 * passes the trimmed values to a callback. launch() picks the kind from the window's width, and
 * the constructor walks kFields to lay out the fields for that kind. The object names tie the
 * parts together: save() finds each field by the name the table gave it, so a name has to be
 * changed in both places. Once the supplier has a name, save() runs the callback and closes the
 * form when it returns.
 */
#include "features/purchase/widgets/add_supplier_form.h"

#include "core/theme/app_colors.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/plain_parts.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// One field of the form, with its place in each of the two layouts.
struct FieldSpec {
    const char* name; // object name: the request's member
    const char* label;
    const char* hint;
    // 0 sets no limit, leaving QLineEdit's own.
    int maxLength;
    // Counted in form rows, not grid rows; two halves with the same number stand side by side.
    int row;
    int column; // 0 full width, 1 left half, 2 right half
    bool inSheet;
    // Not read when inSheet is false.
    int sheetRow;
};

// The dialog's rows; the sheet puts the phone on a row of its own and has no e-mail.
const FieldSpec kFields[] = {
    {"name", "Supplier Name *", "e.g. ABC Pharma Pvt. Ltd.", 0, 0, 0, true, 0},
    {"phone", "Phone", "", 0, 1, 1, true, 1},
    {"email", "Email", "", 0, 1, 2, false, 0},
    {"gstNumber", "GSTIN", "15-character GST number", 0, 2, 0, true, 2},
    {"address", "Address", "", 0, 3, 0, true, 3},
    {"state", "State", "", 0, 4, 1, true, 4},
    {"stateCode", "State Code", "", 0, 4, 2, true, 4},
    {"businessName", "Business Name", "", 0, 5, 0, true, 5},
    {"aadharNumber", "Aadhaar No", "", 12, 6, 1, true, 6},
    {"panNumber", "PAN No", "", 10, 6, 2, true, 6},
    {"drugLicenceNumber", "Drug License", "", 0, 7, 1, true, 7},
    {"foodLicenceNumber", "FSSAI No", "", 0, 7, 2, true, 7},
};

} // namespace

// Builds all widgets for one kind, which stays fixed for the life of the form. The sheet gets a
// grip and a scrolling body; the dialog gets a close button, a Cancel button and a fixed width.
AddSupplierForm::AddSupplierForm(Kind kind, Create create, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_onCreate(std::move(create))
{
    setObjectName(kind == Kind::Dialog ? QStringLiteral("addSupplierDialog") : QStringLiteral("addSupplierSheet"));
    setWindowTitle(QStringLiteral("Add New Supplier"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, kind == Kind::Sheet ? 8 : 20, 20, 16);
    outer->setSpacing(10);

    if (kind == Kind::Sheet)
        outer->addWidget(sheetGrip(this), 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: " CSS_PRIMARY_TINT "; border-radius: 8px;"));
    icon->setPixmap(shellIconPixmap(QStringLiteral("personAdd"), AppColors::primary, 20));
    header->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Add New Supplier"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    header->addWidget(title, 1);
    if (kind == Kind::Dialog) {
        auto* close = new QPushButton(this);
        close->setObjectName(QStringLiteral("addSupplierClose"));
        close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 16));
        close->setFlat(true);
        close->setFixedSize(28, 28);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        header->addWidget(close);
    }
    outer->addLayout(header);

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    for (const FieldSpec& spec : kFields) {
        if (kind == Kind::Sheet && !spec.inSheet)
            continue;
        // Each form row takes three grid rows: label, field and a spare one for an error text. Row
        // 4 (State) thus has its label in grid row 12 and its field in 13.
        const int row = (kind == Kind::Dialog ? spec.row : spec.sheetRow) * 3;
        int column = spec.column;
        // Its right-hand neighbour, the e-mail field, is skipped in the sheet, so the phone takes
        // the full width.
        if (kind == Kind::Sheet && QLatin1String(spec.name) == QLatin1String("phone"))
            column = 0;
        auto* label = new QLabel(QString::fromUtf8(spec.label), body);
        label->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-size: 12px;"));
        auto* field = new QLineEdit(body);
        field->setObjectName(QString::fromLatin1(spec.name));
        field->setPlaceholderText(QString::fromUtf8(spec.hint));
        field->setAccessibleName(QString::fromUtf8(spec.label));
        if (spec.maxLength > 0)
            field->setMaxLength(spec.maxLength);
        // Input hints steer an on-screen keyboard; they do not filter what is typed.
        if (QLatin1String(spec.name) == QLatin1String("phone"))
            field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        if (QLatin1String(spec.name) == QLatin1String("aadharNumber"))
            field->setInputMethodHints(Qt::ImhDigitsOnly);
        if (QLatin1String(spec.name) == QLatin1String("gstNumber"))
            field->setInputMethodHints(Qt::ImhUppercaseOnly);
        // Turns the column code into a grid position: 0 starts at 0 and spans both columns, 1 is
        // the left one, 2 starts at 1.
        const int from = column == 2 ? 1 : 0;
        const int span = column == 0 ? 2 : 1;
        grid->addWidget(label, row, from, 1, span);
        grid->addWidget(field, row + 1, from, 1, span);
        if (QLatin1String(spec.name) == QLatin1String("name")) {
            // Kept as members because save() checks this field and launch() focuses it; the error
            // text sits in the third grid row, hidden until a save finds no name.
            m_name = field;
            m_nameError = new QLabel(QStringLiteral("Name is required"), body);
            m_nameError->setObjectName(QStringLiteral("nameError"));
            m_nameError->setStyleSheet(QStringLiteral("color: " CSS_ERROR "; font-size: 11px;"));
            m_nameError->hide();
            grid->addWidget(m_nameError, row + 2, 0, 1, 2);
        }
    }
    // launch() caps the sheet at the window's height, so its fields must be able to scroll while
    // the button below stays in view.
    if (kind == Kind::Sheet) {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(body);
        outer->addWidget(scroll, 1);
    } else {
        outer->addWidget(body);
    }

    m_create = new QPushButton(shellIcon(QStringLiteral("add"), Qt::white, 16), QStringLiteral("Create Supplier"), this);
    m_create->setObjectName(QStringLiteral("createSupplier"));
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY "; color: white; border-radius: 6px; padding: 8px 16px; }")
                            + AppTheme::disabledButtonRules());
    connect(m_create, &QPushButton::clicked, this, &AddSupplierForm::save);
    if (kind == Kind::Dialog) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("addSupplierCancel"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel);
        buttons->addWidget(m_create);
        outer->addLayout(buttons);
        setFixedWidth(480);
    } else {
        m_create->setFixedHeight(48);
        outer->addWidget(m_create);
    }
}

// Opens the form over the top-level window that holds the given widget and returns without waiting
// for it.
AddSupplierForm* AddSupplierForm::launch(QWidget* window, Create create)
{
    QWidget* top = window->window();
    // A window 600 pixels wide gets the dialog, one of 599 the sheet.
    const Kind kind = top->width() >= 600 ? Kind::Dialog : Kind::Sheet;
    auto* form = new AddSupplierForm(kind, std::move(create), top);
    // The form deletes itself once closed, so the returned pointer is good only until then.
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (kind == Kind::Sheet) {
        // Across the bottom of the window, as tall as it needs up to the window's height.
        form->setWindowFlag(Qt::FramelessWindowHint);
        const int height = std::min(form->sizeHint().height(), top->height());
        // A top-level widget is placed in screen coordinates, hence mapToGlobal(). In a window 800
        // high, a sheet needing 500 starts 300 below the window's top; one needing 900 is cut to
        // 800 and starts at 0.
        form->setGeometry(QRect(top->mapToGlobal(QPoint(0, top->height() - height)), QSize(top->width(), height)));
    }
    form->open();
    if (kind == Kind::Sheet)
        form->m_name->setFocus();
    return form;
}

// Gives null for a name this kind of form has no field for, such as "email" in the sheet.
QLineEdit* AddSupplierForm::field(const QString& objectName) const
{
    return findChild<QLineEdit*>(objectName);
}

// Checks the name, gathers the fields, runs the callback and closes.
void AddSupplierForm::save()
{
    // A name of blanks alone counts as missing. The error text is set either way, so it goes away
    // again once a name is there.
    const bool named = !m_name->text().trimmed().isEmpty();
    m_nameError->setVisible(!named);
    if (!named)
        return;
    // Switched off before the callback runs, so a second click cannot submit the same supplier
    // again.
    m_create->setEnabled(false);
    m_create->setText(QStringLiteral("Creating..."));
    auto text = [this](const char* name) {
        const QLineEdit* f = field(QString::fromLatin1(name));
        // A field the sheet leaves out becomes an empty string, so the details can be filled the
        // same way for both kinds.
        return f ? f->text().trimmed() : QString();
    };
    SupplierDetails details;
    details.name = text("name");
    details.phone = text("phone");
    details.email = text("email");
    details.gstNumber = text("gstNumber");
    details.address = text("address");
    details.state = text("state");
    details.stateCode = text("stateCode");
    details.businessName = text("businessName");
    details.aadharNumber = text("aadharNumber");
    details.panNumber = text("panNumber");
    details.drugLicenceNumber = text("drugLicenceNumber");
    details.foodLicenceNumber = text("foodLicenceNumber");
    m_onCreate(details);
    // Comes last, as closing a form opened by launch() also sets off its deletion.
    accept();
}

} // namespace kelvora
