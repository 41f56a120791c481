#pragma once

// The small pieces the returns views are built of: icons as labels, the red error box, label-and-value
// rows, clickable cards, buttons in the screen's colours, and the centred message of an empty or failed
// view.

#include "core/theme/app_colors.h"
#include "widgets/confirm_dialog.h"
#include "widgets/rebuild_later.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QLayout;
class QStackedLayout;
class QLabel;
class QPushButton;

namespace kelvora {

namespace returns_ui {

inline const QColor kOrange = AppColors::orange500;
inline const QColor kAmber = AppColors::amber600;
inline const QColor kGreen = AppColors::green600;

QLabel* iconLabel(const QString& icon, const QColor& colour, int size, QWidget* parent);
// A text in Inter at `size` pixels, of that weight and colour.
QLabel* textLabel(const QString& value, int size, QFont::Weight weight, const QColor& colour, QWidget* parent);

// An error icon and the message in red on light red; hidden while the message is empty.
class ErrorBox : public QFrame {
    Q_OBJECT
public:
    explicit ErrorBox(QWidget* parent, const QString& objectName);
    void setMessage(const QString& message);
    QString message() const;

private:
    QLabel* m_text;
};

// Label on the left, value on the right (wrapping when long); both bold when asked. The value's parent
// is the row.
QLabel* addDetailRow(QBoxLayout* column, const QString& label, const QString& value, bool bold = false,
                     const QColor& valueColour = {});

// A white bordered card that acts as a button: a click, Enter or Space.
class ClickableCard : public QFrame {
    Q_OBJECT
public:
    explicit ClickableCard(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A filled button: white text on `colour`, grey while disabled.
QPushButton* filledButton(const QString& text, const QColor& colour, QWidget* parent, const QString& icon = {});
// An outlined button in `colour`.
QPushButton* outlinedButton(const QString& text, const QColor& colour, QWidget* parent, const QString& icon = {});

// A white card with a light border and rounded corners.
QFrame* card(QWidget* parent, const QString& objectName);

// A centred column: an icon, a title, a line under it.
QWidget* centredMessage(const QString& icon, const QColor& iconColour, QLabel* title, QLabel* line, QWidget* parent);

// Opens a dialog that asks for a reason (one with `reason()`) and gives the reason when it was accepted,
// none when it was turned down.
template <class Dialog>
QCoro::Task<std::optional<QString>> askForReason(Dialog* dialog)
{
    auto reason = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, reason] { *reason = dialog->reason(); });
    const bool yes = co_await askDialog(dialog);
    if (!yes)
        co_return std::nullopt;
    co_return *reason;
}

// The faces of a note history: a spinner while the first page comes, the failure with "Retry", the
// empty message, or the list itself. Children are named `prefix` + "Error", "Retry", "Empty".
class HistoryFaces : public QWidget {
    Q_OBJECT
public:
    HistoryFaces(const QString& prefix, const QString& emptyIcon, const QString& emptyTitle, const QString& emptyLine,
                 QWidget* list, QWidget* parent);
    void show(bool loading, const std::optional<QString>& error, bool empty);
    QPushButton* retryButton() const { return m_retry; }
    // The empty face's column, for a button under its lines.
    QBoxLayout* emptyColumn() const;

private:
    QStackedLayout* m_faces;
    QWidget* m_busy;
    QWidget* m_error;
    QLabel* m_errorText;
    QPushButton* m_retry;
    QWidget* m_empty;
    QWidget* m_list;
};

} // namespace returns_ui

} // namespace kelvora
