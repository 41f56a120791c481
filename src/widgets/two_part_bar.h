#pragma once

// A bar of two parts: side by side when the bar is wide enough for both, else the second part under the
// first. Its minimum width is that of the wider part, so a window at its smallest never cuts a label
// of the bar; its height follows the arrangement.
//
//   auto* bar = new TwoPartBar(parent);
//   bar->first()->addWidget(title);    // left, then a stretch
//   bar->second()->addWidget(toggle);  // right; under the first part, to the right, when narrow

#include <QWidget>

class QBoxLayout;
class QHBoxLayout;

namespace kelvora {

class TwoPartBar : public QWidget {
    Q_OBJECT
public:
    explicit TwoPartBar(QWidget* parent = nullptr);

    QHBoxLayout* first() const { return m_first; }
    QHBoxLayout* second() const { return m_second; }
    void setMargins(int left, int top, int right, int bottom);
    // Whether the two parts sit side by side now.
    bool isOneRow() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QBoxLayout* m_box = nullptr;
    QHBoxLayout* m_first = nullptr;
    QHBoxLayout* m_second = nullptr;
};

} // namespace kelvora
