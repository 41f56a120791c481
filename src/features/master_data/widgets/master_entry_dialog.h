#pragma once

// The dialog in which a category or a manufacturer is added or edited. A category: "Name *" and
// "Description"; a manufacturer: "Company Name *", "Contact Person", "Phone" and "Email" side by side,
// "Address". Save ("Create" or "Update") refuses a name shorter than 2 characters (after trimming) with
// a snack bar and otherwise hands the trimmed texts to `save`; the dialog closes when that reports true.

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>
#include <map>

class QPushButton;
class QLineEdit;
class QPlainTextEdit;

namespace kelvora {

enum class MasterKind { category, manufacturer };

class MasterEntryDialog : public QDialog {
    Q_OBJECT
public:
    // The fields by their request keys: name, description (a category); name, contactPerson, phone,
    // email, address (a manufacturer).
    using Texts = std::map<QString, QString>;
    using Save = std::function<QCoro::Task<bool>(Texts)>;

    // `existing`: the texts of the entry edited; none to add one. Opens at once (deleted when closed).
    static MasterEntryDialog* open(MasterKind kind, std::optional<Texts> existing, Save save, QWidget* parent);

    MasterEntryDialog(MasterKind kind, std::optional<Texts> existing, Save save, QWidget* parent);

    QWidget* field(const QString& key) const;
    QPushButton* saveButton() const { return m_save; }
    // The fields' texts, trimmed.
    Texts texts() const;

private:
    QCoro::Task<void> submit();

    Save m_saveFn;
    std::map<QString, QWidget*> m_fields;
    QPushButton* m_save = nullptr;
    bool m_saving = false;
};

} // namespace kelvora
