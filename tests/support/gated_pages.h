#pragma once

// A paged list's server for the tests of its holder: every page asked for is kept, with its page number
// and search, behind a gate; the test answers each when it likes, in any order. And `ready`: a task
// already done with its value, for a stand-in service that answers at once.
//
//   GatedPages<SupplierListResponse> server;
//   SupplierListNotifier list(server.fetch());
//   server.answer(0, page(...));

#include "core/result.h"
#include "support/gate.h"
#include "support/settle.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kelvora::testing {

template <class Page>
struct GatedPages {
    struct Call {
        int page;
        QString search;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        Result<Page> reply = Failure(QStringLiteral("unanswered"));
    };
    std::vector<std::shared_ptr<Call>> calls;

    std::function<QCoro::Task<Result<Page>>(int, QString)> fetch()
    {
        return [this](int number, QString search) -> QCoro::Task<Result<Page>> {
            auto call = std::make_shared<Call>(Call{number, search});
            calls.push_back(call);
            co_await call->gate->pass();
            co_return call->reply;
        };
    }
    void answer(size_t index, Result<Page> reply)
    {
        calls.at(index)->reply = std::move(reply);
        calls.at(index)->gate->open();
        settleEvents();
    }
};

template <class T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

} // namespace kelvora::testing
