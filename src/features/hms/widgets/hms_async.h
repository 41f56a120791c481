#pragma once

// What a hospital screen needs around its awaited calls.
//
// StillShown: the guard taken before a co_await. After the wait it reads null when the widget has been
// destroyed, or when it has been hidden on purpose (a dialog that was closed, a shell page being
// replaced, which is hidden before it is deleted later): then the code changes nothing, shows no toast
// and closes nothing. A widget covered by a page opened over it still counts as shown.
//
//   const StillShown<LabDashboardScreen> self(this);
//   const Result<void> done = co_await m_service.collectSample(id, body);
//   if (!self)
//       co_return;
//
// WaitSpinner: the modal spinner over a short wait (ProgressDialog's spinner alone, not closed by a
// click beside it). It closes once, by close() or when the spinner object goes out of scope, so every
// way out of a coroutine closes it.

#include "core/guarded.h"
#include "widgets/progress_dialog.h"

#include <QPointer>
#include <QWidget>

namespace kelvora::hms {

// True while the widget exists and neither it nor its window has been hidden on purpose.
inline bool stillShown(const QWidget* w)
{
    const auto hidden = [](const QWidget* x) {
        return x->testAttribute(Qt::WA_WState_ExplicitShowHide) && x->testAttribute(Qt::WA_WState_Hidden);
    };
    return w && !hidden(w) && !hidden(w->window());
}

template <class T>
class StillShown {
public:
    explicit StillShown(T* widget) : m_guard(widget) {}
    T* get() const
    {
        T* w = m_guard.get();
        return stillShown(w) ? w : nullptr;
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    Guarded<T> m_guard;
};

class WaitSpinner {
public:
    WaitSpinner(const QString& title, QWidget* parent)
        : m_dialog(ProgressDialog::open(title, parent, ProgressDialog::Kind::Spinner))
    {
    }
    ~WaitSpinner() { close(); }
    WaitSpinner(const WaitSpinner&) = delete;
    WaitSpinner& operator=(const WaitSpinner&) = delete;

    void close()
    {
        if (m_dialog)
            m_dialog->finish();
        m_dialog = nullptr;
    }
    bool isOpen() const { return m_dialog; }

private:
    QPointer<ProgressDialog> m_dialog;
};

} // namespace kelvora::hms
