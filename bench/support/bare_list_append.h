#pragma once

// The bare reference of the paged lists' benchmarks: a plain QListView over a QStringListModel of `listed`
// texts, scrolled to its end, then one page of `page` texts appended and the view repainted. Timed is the
// append and the repaint; the set-up is paused.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QSize>
#include <QStringListModel>

#include <functional>
#include <vector>

namespace kelvora::bench {

inline std::vector<double> bareListAppend(benchmark::State& state, int listed, int page, QSize viewSize,
                                          const std::function<QString(int)>& text)
{
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        QStringList texts;
        for (int n = 0; n < listed; ++n)
            texts << text(n);
        QStringListModel model(texts);
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(viewSize);
        view.show();
        QApplication::processEvents();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->repaint();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const int at = model.rowCount();
        model.insertRows(at, page);
        for (int i = 0; i < page; ++i)
            model.setData(model.index(at + i), text(listed + i));
        view.viewport()->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace kelvora::bench
