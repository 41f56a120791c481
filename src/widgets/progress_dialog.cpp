/*
 * Shows a modal wait dialog that stays until the code that opened it calls finish(). The
 * constructor builds either a spinner alone or the message, bar and detail line; the label and bar
 * pointers stay null for a spinner, and the setters and getters test them. Ways out other than
 * finish() pass through closeEvent(), keyPressEvent() or reject(), which hold the dialog open
 * until m_finishing is set.
 */
#include "widgets/progress_dialog.h"

#include "core/theme/app_colors.h"
#include "core/widgets/busy_mark.h"

#include <QCloseEvent>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kelvora {

ProgressDialog::ProgressDialog(const QString& title, Kind kind, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(title);
    // No close button in the frame.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    if (kind == Kind::Spinner) {
        auto* spinner = new BusyMark(this, 36, AppColors::primary);
        spinner->setObjectName(QStringLiteral("progressSpinner"));
        column->addWidget(spinner, 0, Qt::AlignCenter);
        // Leaves m_message, m_bar and m_detail null, so for a spinner the setters return without
        // emitting updated() and the getters give an empty string.
        return;
    }
    setMinimumWidth(360);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, this);
        heading->setObjectName(QStringLiteral("progressTitle"));
        heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
        column->addWidget(heading);
    }
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("progressMessage"));
    m_message->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    // An equal minimum and maximum of 0 makes Qt show the moving bar, so the dialog looks busy
    // before the first setProgress().
    m_bar->setRange(0, 0);
    column->addWidget(m_bar);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("progressDetail"));
    m_detail->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textGrey.name()));
    m_detail->hide();
    column->addWidget(m_detail);
}

ProgressDialog* ProgressDialog::open(const QString& title, QWidget* parent, Kind kind)
{
    auto* dialog = new ProgressDialog(title, kind, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because the static open() hides QDialog::open(). It returns at once, without a
    // nested event loop, so the caller goes on working with the pointer.
    dialog->QDialog::open();
    return dialog;
}

void ProgressDialog::setMessage(const QString& text)
{
    if (!m_message)
        return;
    m_message->setText(text);
    emit updated();
}

void ProgressDialog::setProgress(int done, int total)
{
    if (!m_bar)
        return;
    if (total < 1) {
        m_bar->setRange(0, 0);
    } else {
        m_bar->setRange(0, total);
        // Kept within the range, as QProgressBar ignores a value outside it: 7 of 5 shows a full
        // bar.
        m_bar->setValue(std::clamp(done, 0, total));
    }
    emit updated();
}

void ProgressDialog::setDetail(const QString& text)
{
    if (!m_detail)
        return;
    m_detail->setText(text);
    m_detail->setVisible(!text.isEmpty());
    emit updated();
}

void ProgressDialog::finish()
{
    if (m_finishing)
        return;
    // Set before done(), so that a close event sent while the dialog closes is accepted.
    m_finishing = true;
    done(QDialog::Accepted);
}

QString ProgressDialog::message() const
{
    return m_message ? m_message->text() : QString();
}

QString ProgressDialog::detail() const
{
    return m_detail ? m_detail->text() : QString();
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    if (m_finishing)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void ProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would turn Escape into reject(); it is taken here, and other keys keep their usual
    // handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressDialog::reject()
{
    if (m_finishing)
        QDialog::reject();
}

} // namespace kelvora
