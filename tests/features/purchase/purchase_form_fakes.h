/*
 * Feeds a PurchaseFormNotifier from one plain object: sources() fills the holder's callbacks, and
 * each starts a small coroutine that reads its answer from the fields. A test sets the replies,
 * gates and failure switches, gives sources() to the holder, then reads the counters and the
 * recorded submissions. The fields are read at call time, so an answer can be changed between two
 * calls. The callbacks keep a bare pointer to the object, so it must stay where it is and outlive
 * the holder and any coroutine still waiting.
 */
#pragma once

// Stand-ins for the services behind the purchase form: canned answers, a log of what was asked, and
// gates that hold an answer back until the test opens them.

#include "features/purchase/providers/purchase_form_provider.h"


#include "core/clock.h"
#include "support/gate.h"

#include <QMap>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>
#include <stdexcept>

namespace kelvora::test {

using testing::Gate;

// Untouched, the lists load empty and a save succeeds, while a created supplier, a stored
// purchase, a scan and a medicine record fail until the test sets them.
struct FakePurchaseServices {
    Result<std::vector<Supplier>> suppliers = Success{std::vector<Supplier>{}};
    Result<std::vector<CategoryItem>> categories = Success{std::vector<CategoryItem>{}};
    Result<std::vector<ManufacturerItem>> manufacturers = Success{std::vector<ManufacturerItem>{}};
    Result<int> pendingCount = Success{0};
    // Makes the count throw instead of returning a Failure, so the holder's handling of exceptions
    // is reached as well.
    bool pendingCountUnreadable = false;
    Result<Supplier> createdSupplier = Failure(QStringLiteral("not set"));
    Result<PurchaseResponse> saveReply = Success{PurchaseResponse{}};
    Result<PurchaseDetailResponse> detail = Failure(QStringLiteral("not set"));
    Result<OcrExtractResponse> scanReply = Failure(QStringLiteral("not set"));
    bool scanThrows = false;
    Result<json> medicine = Failure(QStringLiteral("not found"));
    bool inventoryRefreshFails = false;

    std::shared_ptr<Gate> medicineGate; // when set, the medicine record waits for it
    QMap<QString, Result<PurchaseDetailResponse>> detailById; // a stored purchase's own answer, else `detail`
    QMap<QString, std::shared_ptr<Gate>> detailGates;         // a stored purchase's answer waits for its gate
    std::shared_ptr<Gate> scanGate;     // when set, the scan's answer waits for it
    std::chrono::milliseconds scanTakes{0}; // the scan's answer comes this long after the upload, on the clock

    int supplierLoads = 0;
    int medicineFetches = 0;
    int inventoryRefreshes = 0;
    QStringList scannedPaths;
    QList<PurchaseSubmission> created;
    QList<QPair<QString, PurchaseSubmission>> updated;

    PurchaseFormNotifier::Sources sources();
};

namespace fake_detail {

// Takes the value as a copy when called, so changing the field afterwards does not alter an answer
// already given.
template <class T>
QCoro::Task<T> answer(T value)
{
    co_return value;
}

inline QCoro::Task<Result<json>> medicine(FakePurchaseServices* f)
{
    f->medicineFetches += 1;
    // The local copy keeps the gate alive if the test resets the field meanwhile. The record is
    // read after the wait, so one set while the gate is closed is the one returned.
    if (auto gate = f->medicineGate)
        co_await gate->pass();
    co_return f->medicine;
}

inline QCoro::Task<Result<PurchaseDetailResponse>> detail(FakePurchaseServices* f, QString id)
{
    // An id without a gate gives a null pointer and is answered at once.
    if (std::shared_ptr<Gate> gate = f->detailGates.value(id))
        co_await gate->pass();
    co_return f->detailById.value(id, f->detail);
}

inline QCoro::Task<Result<OcrExtractResponse>> scan(FakePurchaseServices* f, QString path)
{
    // The path is noted before any wait, so a test can see that the upload began while the answer
    // is held back. The delay comes next, then the gate, and then the exception or the reply.
    f->scannedPaths << path;
    if (f->scanTakes.count() > 0)
        co_await Clock::sleep(f->scanTakes);
    if (auto gate = f->scanGate)
        co_await gate->pass();
    if (f->scanThrows)
        throw std::runtime_error("disk on fire");
    co_return f->scanReply;
}

inline QCoro::Task<Result<int>> pending(FakePurchaseServices* f)
{
    if (f->pendingCountUnreadable)
        throw std::runtime_error("count is not an integer");
    co_return f->pendingCount;
}

inline QCoro::Task<void> refresh(FakePurchaseServices* f)
{
    // Counted before the throw, so a failed refresh still shows as an attempt.
    f->inventoryRefreshes += 1;
    if (f->inventoryRefreshFails)
        throw std::runtime_error("snapshot failed");
    co_return;
}

} // namespace fake_detail

inline PurchaseFormNotifier::Sources FakePurchaseServices::sources()
{
    FakePurchaseServices* f = this;
    PurchaseFormNotifier::Sources s;
    s.suppliers = [f] {
        f->supplierLoads += 1;
        return fake_detail::answer(f->suppliers);
    };
    s.categories = [f] { return fake_detail::answer(f->categories); };
    s.manufacturers = [f] { return fake_detail::answer(f->manufacturers); };
    s.pendingOcrCount = [f] { return fake_detail::pending(f); };
    s.createSupplier = [f](SupplierDetails) { return fake_detail::answer(f->createdSupplier); };
    s.createPurchase = [f](PurchaseSubmission p) {
        // Recorded whatever saveReply holds, so a refused save can be inspected too.
        f->created << p;
        return fake_detail::answer(f->saveReply);
    };
    s.updatePurchase = [f](QString id, PurchaseSubmission p) {
        f->updated << qMakePair(id, p);
        return fake_detail::answer(f->saveReply);
    };
    s.purchaseById = [f](QString id) { return fake_detail::detail(f, std::move(id)); };
    s.scanInvoice = [f](QString path) { return fake_detail::scan(f, std::move(path)); };
    // Any id gets the same record; only the number of fetches is kept.
    s.medicineById = [f](QString) { return fake_detail::medicine(f); };
    s.refreshInventory = [f] { return fake_detail::refresh(f); };
    return s;
}

} // namespace kelvora::test
