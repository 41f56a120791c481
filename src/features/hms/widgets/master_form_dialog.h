#pragma once

// The add/edit form of a hospital master (a tariff, a doctor, a department): modal, not closed by a click
// beside it; a header with its icon, title, grey line and close button; the form's own fields; "Cancel"
// and the save button. A save runs through save(call): while its request runs every control is locked
// (closing too) and the save button turns; a failure unlocks the form with everything typed and shows
// `failedTitle` with the server's text; success closes the form.

#include "core/container/async_list.h"
#include "core/result.h"
#include "core/settled_result.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"

#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QProgressBar>

class QCheckBox;
class QToolButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

// A caption over its field and the red message of its check under it (hidden while empty), as the
// masters' forms lay them out.
QLabel* formCaption(const QString& text, QWidget* parent);
QLabel* formError(const QString& name, QWidget* parent);
void showFormError(QLabel* label, const QString& text);
// A check's message under a field keeps its line while hidden, so the form does not move (nor its
// fields give up height) when the message appears.
void keepPlaceWhenHidden(QLabel* message);

class MasterFormDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString icon;
        QString title;
        QString subtitle;
        QString save;        // the save button's label
        QString failedTitle; // the title of a failed save's toast
    };
    // `name` names the dialog and, with a suffix, its parts ("Save", "Cancel", "Close").
    MasterFormDialog(const QString& name, Texts texts, QWidget* parent);
    ~MasterFormDialog() override;

    // Closes without saving, unless a save runs.
    void reject() override;
    bool isSaving() const { return m_saving; }
    SendButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* closeButton() const { return m_close; }

protected:
    // Where the form puts its fields; the whole of it is locked while saving.
    QWidget* fieldsArea() const { return m_fields; }
    QVBoxLayout* fields() const { return m_fieldsLayout; }
    // Two fields side by side under their captions, each with the red line of its check under it when
    // given, in widths of `leftStretch` to `rightStretch`.
    struct Cell {
        QString caption;
        QWidget* field = nullptr;
        QLabel* error = nullptr;
    };
    void addSideBySide(Cell left, Cell right, int leftStretch = 1, int rightStretch = 1);
    // A line field (named `name`, with its hint) of the form, and the same with "₹ " before it for an
    // amount, as the widget to lay out.
    QLineEdit* lineField(const QString& name, const QString& hint);
    QWidget* rupeeField(QLineEdit* field);

    // A drop-down over a list the form loads (the departments, the doctors) under its caption: a thin
    // bar while the list loads, a red line when it failed, else the drop-down with a clear button
    // beside it (shown by the form while something is chosen).
    struct Choice {
        QProgressBar* loading = nullptr;
        QLabel* failed = nullptr;
        QComboBox* box = nullptr;
        QToolButton* clear = nullptr;
    };
    Choice addChoice(const QString& caption, const QString& name, QWidget* leading = nullptr);
    // Shows the list's state; true when there is a list to fill the drop-down with.
    template <class T>
    static bool showChoiceState(const Choice& choice, const AsyncListState<T>& state, const QString& failedPrefix)
    {
        choice.loading->setVisible(state.isLoading());
        showFormError(choice.failed, state.error ? failedPrefix + *state.error : QString());
        choice.box->setVisible(state.data.has_value());
        return state.data.has_value();
    }

    // A framed switch (named `name`, its frame name + "Box") under the fields so far: the caption, a grey
    // line that follows the switch, and the switch.
    QCheckBox* addActiveSwitch(const QString& name, const QString& caption, const QString& onLine, const QString& offLine);

    // Sends the save; true when the server took it and the form, still shown, has closed.
    template <class T>
    QCoro::Task<bool> sendSave(QCoro::Task<Result<T>> call)
    {
        setSaving(true);
        const hms::StillShown<MasterFormDialog> self(this);
        Result<T> reply = co_await settled(std::move(call));
        if (!self)
            co_return false;
        if (reply.isFailure()) {
            setSaving(false);
            AppNotification::show(this, hms::toastError(reply.failure().message), AppNotificationType::Error, {m_texts.failedTitle});
            co_return false;
        }
        m_saving = false;
        accept();
        co_return true;
    }

    // The first showing: the keyboard starts in the first field and Tab runs through the fields, then
    // "Cancel", the save button and the close button.
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setSaving(bool saving);
    void growToFit();

    Texts m_texts;
    QWidget* m_fields = nullptr;
    QVBoxLayout* m_fieldsLayout = nullptr;
    SendButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
    bool m_saving = false;
    bool m_shown = false;
};

// A code field whose letters are capitalised as they are typed.
void capitaliseAsTyped(QLineEdit* code);
// While the code field is empty, each change of the name suggests a code from it (hms::suggestedCode).
void suggestCodeFrom(QLineEdit* name, QLineEdit* code, const QString& suffix);

} // namespace kelvora
