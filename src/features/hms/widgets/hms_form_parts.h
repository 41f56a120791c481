#pragma once

// Parts of the front desk's pages and dialogs: a page's frame, buttons in the hospital's colours, the
// sending button that shows a small circle in place of its label while its request runs, and a labelled
// field with the message of its check under it.

#include "widgets/confirm_dialog.h"

#include <QIcon>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kelvora {

class BusyMark;

// A hospital page's frame: the page's background, its column with the page's margins and spacing, and
// the header row at the top of the column, for the page to fill.
struct HmsPageFrame {
    QVBoxLayout* column;
    QHBoxLayout* header;
};
HmsPageFrame hmsPageFrame(QWidget* page);

QPushButton* hmsPrimaryButton(const QString& text, const QString& objectName, QWidget* parent,
                              const QColor& colour = QColor());
QPushButton* hmsSecondaryButton(const QString& text, const QString& objectName, QWidget* parent);

// A dialog's sending button; its text shows as written, "&" included (never a shortcut's mark).
class SendButton : public QPushButton {
    Q_OBJECT
public:
    SendButton(const QString& text, const QString& objectName, QWidget* parent, const QColor& colour = QColor());
    // Busy: the label and its icon give way to a turning circle and the button is disabled.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_label;
    QIcon m_icon; // the icon the turning circle stands in for while busy
    BusyMark* m_mark = nullptr;
    bool m_busy = false;
};

// A field under its caption, with a red line for its check's message under it (hidden while empty).
class LabelledField : public QWidget {
    Q_OBJECT
public:
    LabelledField(const QString& caption, QWidget* field, QWidget* parent = nullptr);
    QWidget* field() const { return m_field; }
    void setMessage(const QString& message);
    QString message() const;

private:
    QWidget* m_field;
    QLabel* m_message;
};

// "Required" under the field when its text is empty once trimmed; true when it passes.
bool checkRequired(LabelledField* labelled, const QLineEdit* edit);

// A question before a delete: its confirming button red; the dialog named `name`.
ConfirmText deleteQuestion(const QString& title, const QString& message, const QString& confirm, const QString& name);

// The style of the dialogs' line fields.
QString hmsFieldStyle();

} // namespace kelvora
