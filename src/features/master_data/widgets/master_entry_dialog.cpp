/*
 * Builds the form for adding or editing a category or a manufacturer and passes its texts to a
 * save function supplied by the caller. The constructor creates the editors from short field
 * descriptions and records them by key in one map, which prefilling, lookup and collecting the
 * texts rely on. Pressing the save button runs submit, which checks the name, locks the button,
 * awaits the save function and closes the dialog on success. The dialog knows nothing of the
 * server; reporting a failed save is left to that function.
 */
#include "features/master_data/widgets/master_entry_dialog.h"

#include "core/guarded.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/plain_text_labels.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// `key` does three jobs: it finds the initial text, names the editor object and is the key under
// which the text is handed to the save function. Renaming one changes all three.
struct FieldSpec {
    const char* key;
    const char* label;
    const char* hint;
    int lines; // 1: a line field
};

QWidget* makeField(const FieldSpec& spec, const QString& value, QWidget* parent)
{
    QWidget* editor = nullptr;
    if (spec.lines > 1) {
        auto* box = new QPlainTextEdit(value, parent);
        box->setPlaceholderText(QString::fromUtf8(spec.hint));
        // Without this, Tab would type a tab character instead of moving to the next field.
        box->setTabChangesFocus(true);
        // The 16 pixels allow for the frame and margins: at a line spacing of 17, three lines give
        // 67.
        box->setFixedHeight(QFontMetrics(box->font()).lineSpacing() * spec.lines + 16);
        editor = box;
    } else {
        auto* line = new QLineEdit(value, parent);
        line->setPlaceholderText(QString::fromUtf8(spec.hint));
        editor = line;
    }
    editor->setObjectName(QString::fromLatin1(spec.key));
    return editor;
}

// Adding the editor to this box's layout makes it a child of the box, whatever parent it was
// created with.
QWidget* labelled(const FieldSpec& spec, QWidget* editor, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(literalText(QString::fromUtf8(spec.label)), box);
    label->setStyleSheet(QStringLiteral("color: " CSS_TEXT_SECONDARY "; font-weight: 600;"));
    label->setBuddy(editor);
    column->addWidget(label);
    column->addWidget(editor);
    return box;
}

// Handles the two editor types makeField creates; a field of any other type would read as empty,
// so a new editor type needs a branch here.
QString textOf(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(field))
        return box->toPlainText();
    return {};
}

} // namespace

// The returned pointer is valid only until the dialog has closed, as it then deletes itself. The
// call does not wait for the user.
MasterEntryDialog* MasterEntryDialog::open(MasterKind kind, std::optional<Texts> existing, Save save, QWidget* parent)
{
    auto* dialog = new MasterEntryDialog(kind, std::move(existing), std::move(save), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The qualified name is needed because the static open of this class hides the one of QDialog.
    dialog->QDialog::open();
    return dialog;
}

MasterEntryDialog::MasterEntryDialog(MasterKind kind, std::optional<Texts> existing, Save save, QWidget* parent)
    : QDialog(parent), m_saveFn(std::move(save))
{
    const bool category = kind == MasterKind::category;
    const bool editing = existing.has_value();
    setObjectName(QStringLiteral("masterEntryDialog"));
    setModal(true);
    setWindowTitle(category ? (editing ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"))
                            : (editing ? QStringLiteral("Edit Manufacturer") : QStringLiteral("Add Manufacturer")));
    const Texts values = existing.value_or(Texts{});
    // A key missing from `existing` gives an empty field, so the caller may leave out texts the
    // entry does not have.
    const auto value = [&values](const char* key) {
        const auto it = values.find(QString::fromLatin1(key));
        return it == values.end() ? QString() : it->second;
    };

    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: " CSS_TEXT ";"));
    outer->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(12);
    // Each field must be made through this helper: it enters the editor in m_fields, and an editor
    // that is not there would be shown but left out of texts().
    const auto add = [&](const FieldSpec& spec) {
        QWidget* editor = makeField(spec, value(spec.key), body);
        m_fields[QString::fromLatin1(spec.key)] = editor;
        return labelled(spec, editor, body);
    };
    if (category) {
        column->addWidget(add({"name", "Name *", "e.g. Antibiotics, Analgesics", 1}));
        column->addWidget(add({"description", "Description", "Optional description", 3}));
    } else {
        column->addWidget(add({"name", "Company Name *", "e.g. Sun Pharma, Cipla", 1}));
        column->addWidget(add({"contactPerson", "Contact Person", "", 1}));
        auto* pair = new QHBoxLayout;
        pair->setSpacing(12);
        pair->addWidget(add({"phone", "Phone", "", 1}));
        pair->addWidget(add({"email", "Email", "", 1}));
        column->addLayout(pair);
        column->addWidget(add({"address", "Address", "", 2}));
    }
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("masterEntryCancel"));
    // Keeps Cancel from becoming the default button when it has the focus, so Enter goes on
    // pressing the save button.
    cancel->setAutoDefault(false);
    m_save = new QPushButton(editing ? QStringLiteral("Update") : QStringLiteral("Create"), this);
    m_save->setObjectName(QStringLiteral("masterEntrySave"));
    m_save->setDefault(true);
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton { background: " CSS_PRIMARY "; color: white; border: none; border-radius: 8px; padding: 8px 18px;"
        " font-weight: 600; }")
                          + AppTheme::disabledButtonRules());
    actions->addWidget(cancel);
    actions->addWidget(m_save);
    outer->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The task is not awaited; the coroutine runs on by itself after the click handler has
    // returned.
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    // Both kinds have a "name" field; at() would throw for a kind without one.
    m_fields.at(QStringLiteral("name"))->setFocus();
    resize(category ? 460 : 520, category ? 330 : 430);
}

// Returns null for a key the shown kind does not have, such as "phone" in a category's dialog.
QWidget* MasterEntryDialog::field(const QString& key) const
{
    const auto it = m_fields.find(key);
    return it == m_fields.end() ? nullptr : it->second;
}

// Every field of the form has an entry, with an empty string for one left blank, so the receiver
// can tell a cleared text from a field the kind lacks.
MasterEntryDialog::Texts MasterEntryDialog::texts() const
{
    Texts texts;
    for (const auto& [key, editor] : m_fields)
        texts[key] = textOf(editor).trimmed();
    return texts;
}

QCoro::Task<void> MasterEntryDialog::submit()
{
    // A second call during a running save does nothing, so one entry is not sent twice.
    if (m_saving)
        co_return;
    Texts entered = texts();
    // The length is that of the trimmed text: " A " counts as 1 and is refused, "AB" passes.
    if (entered[QStringLiteral("name")].size() < 2) {
        AppNotification::snackBar(this, QStringLiteral("Name must be at least 2 characters"));
        co_return;
    }
    // The dialog can be closed and deleted while the save is awaited. The guard is made before the
    // wait and tested before any member is touched after it.
    const Guarded<MasterEntryDialog> self(this);
    m_saving = true;
    m_save->setEnabled(false);
    const bool saved = co_await m_saveFn(std::move(entered));
    if (!self)
        co_return;
    // The button is released after a failed save as well, so the user can correct the texts, which
    // are still in the fields, and try again.
    m_saving = false;
    m_save->setEnabled(true);
    // A dialog the user has closed in the meantime may still exist but is hidden; it is not
    // accepted on top of that.
    if (saved && isVisible())
        accept();
}

} // namespace kelvora
