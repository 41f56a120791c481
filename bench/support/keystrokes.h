#pragma once

// Keystrokes as a typist sends them, timed until the window has repainted: the data-entry pages'
// benchmarks (the purchase entry, the bulk add grid) and the bare window they are read against.

#include "support/timings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvora::bench {

// One key pressed and released on a widget, as the keyboard sends it: digits, and now and then a
// backspace.
inline void typeKey(QWidget* to, int n)
{
    const bool erase = n % 10 == 9;
    const int key = erase ? Qt::Key_Backspace : Qt::Key_1 + n % 9;
    const QString text = erase ? QString() : QString(QChar('1' + n % 9));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QCoreApplication::sendEvent(to, &release);
}

// Runs the events until nothing is pending: the repaint a keystroke asked for included.
inline void settleWindow()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline void waitShown(QWidget& w)
{
    for (int i = 0; i < 20 && !w.isVisible(); ++i)
        QCoreApplication::processEvents();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Keys typed into field, each timed until the window has repainted.
inline void timeKeystrokes(benchmark::State& state, QLineEdit* field)
{
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        typeKey(field, n);
        settleWindow();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (field->text().size() > 6)
            field->clear();
        ++n;
    }
    reportTimes(state, ms);
}

// The floor of any keystroke that repaints: a line field and a label updated from it, in a bare window of
// the pages' size.
inline void bareKeystrokes(benchmark::State& state)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* label = new QLabel(&window);
    column->addWidget(field);
    column->addWidget(label);
    QObject::connect(field, &QLineEdit::textEdited, label, &QLabel::setText);
    window.resize(1366, 900);
    window.show();
    waitShown(window);
    field->setFocus();
    timeKeystrokes(state, field);
}

} // namespace kelvora::bench
