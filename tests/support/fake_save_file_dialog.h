#pragma once

// A save dialog for tests: answers the path it was given (or turns the question down when that is
// empty) and keeps every request it was asked.

#include "widgets/save_file_dialog.h"

#include <vector>

namespace kelvora::testing {

class FakeSaveFileDialog : public SaveFileDialog {
public:
    QString answer;
    std::vector<Request> asked;

    QCoro::Task<QString> ask(Request request, QWidget*) override
    {
        asked.push_back(std::move(request));
        const QString path = answer;
        co_return path;
    }
};

} // namespace kelvora::testing
