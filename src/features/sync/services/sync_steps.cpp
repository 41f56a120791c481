/*
 * Does the work of a synchronising pass: uploads prescriptions, submits queued sales and copies
 * the medicines into the local database. A failed prescription or sale is recorded on its own row
 * and the loop goes on, while a failed inventory page ends the whole snapshot. Sales are guarded
 * by a process-wide set of claimed ids, held through a claim object from before the row is read
 * until its result is stored. Prescriptions and sales meet in two ways: a sale names those already
 * uploaded, and an upload links itself to the sales sent before it. After a wait the steps test
 * the disposed flag before they use the services, and leave by an exception when it is set.
 */
#include "features/sync/services/sync_state.h"
#include "core/date_text.h"

#include "core/background_jobs.h"
#include "core/clock.h"
#include "core/json_parse.h"
#include "services/billing_service.h"
#include "models/medicine_list_item_dto.h"
#include "services/inventory_service.h"
#include "services/api_client.h"
#include "services/image_compressor.h"

#include <QScopeGuard>

#include <QDebug>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <chrono>
#include <cmath>
#include <utility>

namespace kelvora::sync {

namespace {

void log(const QString& line) { qInfo().noquote() << line; }

QSet<QString>& inFlight()
{
    // One set for every synchroniser of the process. It has no lock, so claims are to be taken and
    // released on one thread.
    static QSet<QString> ids;
    return ids;
}

// The separator keeps pairs apart that would otherwise join to the same text, such as "a" with
// "bc" and "ab" with "c".
QString flightKey(const QString& tenant, const QString& id) { return tenant + QLatin1Char('\x1f') + id; }

// The status line's text of a reply the server refused.
QString reasonPhrase(int status)
{
    switch (status) {
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 408: return QStringLiteral("Request Timeout");
    case 409: return QStringLiteral("Conflict");
    case 413: return QStringLiteral("Payload Too Large");
    case 415: return QStringLiteral("Unsupported Media Type");
    case 422: return QStringLiteral("Unprocessable Entity");
    case 429: return QStringLiteral("Too Many Requests");
    // A status not listed still gives a readable failure, for example "HTTP 500: Error".
    default: return QStringLiteral("Error");
    }
}

// A column the row lacks reads as an invalid QVariant and so gives an empty text too.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

void stopIfDisposed(const SyncState& state)
{
    // Thrown rather than returned so that it leaves all the nested coroutines at once; the
    // handlers on the way test the flag and do not count it as a failed attempt.
    if (state.disposed)
        throw std::runtime_error("The synchroniser was disposed");
}

// The prescriptions a queued sale carries: the row's own and every local id in its request.
QStringList attachedPrescriptions(const Row& row, const json& payload)
{
    // The row's own id comes first and repeats are dropped: own "a" with a list of "b", "a" gives
    // "a", "b".
    QStringList ids;
    const QString own = text(row.value(QStringLiteral("prescriptionLocalId")));
    if (!own.isEmpty())
        ids << own;
    if (const json* list = jsonField(payload, "prescriptionIds"); list && list->is_array())
        for (const json& v : *list) {
            const QString id = jsonText(v);
            if (!id.isEmpty() && !ids.contains(id))
                ids << id;
        }
    return ids;
}

} // namespace

bool claimInvoice(const QString& tenant, const QString& id)
{
    const QString key = flightKey(tenant, id);
    // Test and insertion happen without a suspension between them, so two coroutines cannot both
    // win. It also fails for a caller that already holds the id.
    if (inFlight().contains(key))
        return false;
    inFlight().insert(key);
    return true;
}

// Does not ask who holds the id, so only the holder may call it; InvoiceClaim does so only while
// m_held is set.
void releaseInvoice(const QString& tenant, const QString& id) { inFlight().remove(flightKey(tenant, id)); }

bool invoiceInFlight(const QString& tenant, const QString& id) { return inFlight().contains(flightKey(tenant, id)); }

InvoiceClaim::InvoiceClaim(QString tenant, QString id) : m_tenant(std::move(tenant)), m_id(std::move(id))
{
    // Uses the members, since the parameters were moved from in the initialiser list.
    m_held = claimInvoice(m_tenant, m_id);
}

// The source is left not held, so its destructor does not release the id that now belongs here.
InvoiceClaim::InvoiceClaim(InvoiceClaim&& other) noexcept
    : m_tenant(std::move(other.m_tenant)), m_id(std::move(other.m_id)), m_held(std::exchange(other.m_held, false))
{
}

InvoiceClaim& InvoiceClaim::operator=(InvoiceClaim&& other) noexcept
{
    // Moving a claim onto itself must not release it. Otherwise the id held so far is released
    // under its own names before they are overwritten.
    if (this != &other) {
        release();
        m_tenant = std::move(other.m_tenant);
        m_id = std::move(other.m_id);
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void InvoiceClaim::release()
{
    if (m_held)
        releaseInvoice(m_tenant, m_id);
    // Makes a second call harmless: without it the destructor could release an id that someone
    // else has claimed since.
    m_held = false;
}

QCoro::Task<InvoiceClaim> claimInvoiceWhenFree(QString tenant, QString id, int waitMs)
{
    // At the default limit this sleeps at most 1200 times. There is no suspension between the last
    // look and the claim below, so an id found free is still free; after a timeout that claim
    // simply fails. With waitMs 0 it is one attempt.
    for (int waited = 0; invoiceInFlight(tenant, id) && waited < waitMs; waited += 100)
        co_await Clock::sleep(std::chrono::milliseconds(100));
    co_return InvoiceClaim(tenant, id);
}

std::chrono::seconds prescriptionUploadTimeout(qint64 fileBytes)
{
    // The division drops the fraction: 10 MiB is 10485760 / 51200, so 204 seconds; 1 MiB gives 20
    // and is raised to 120.
    return std::chrono::seconds(std::max<qint64>(fileBytes / 51200, 120));
}

QCoro::Task<QStringList> serverPrescriptionIds(std::shared_ptr<DatabaseService> db, QStringList attached,
                                               std::function<void(const QString& localId)> leftOut)
{
    // Keeps the order of `attached` but can be shorter: with "a" uploaded as "s1", "b" still
    // waiting and "c" unknown to the queue, the result is "s1", "c" and leftOut hears of "b".
    QStringList known;
    for (const QString& id : attached) {
        const std::optional<Row> rx = co_await db->getPrescription(id);
        if (!rx) {
            known << id; // already the server's id
            continue;
        }
        const QString serverId = text(rx->value(QStringLiteral("serverId")));
        if (!serverId.isEmpty())
            known << serverId;
        else if (leftOut)
            leftOut(id);
    }
    co_return known;
}

bool isUnsent(const Row& row)
{
    const QString status = text(row.value(QStringLiteral("status")));
    // A row with any other status, or none, is not to be sent.
    return status == QLatin1String("pending") || status == QLatin1String("failed");
}

// ---- prescriptions ----------------------------------------------------------------------------------

namespace {

QCoro::Task<void> linkPrescription(std::shared_ptr<SyncState> state, QString localId, QString serverId)
{
    // An upload answered without an id cannot be linked: the path below needs it.
    if (serverId.isEmpty())
        co_return;
    // These sales went out before this prescription had a server id. They are found by the local
    // id, which submitQueuedInvoice keeps in the payload it stores.
    const Rows invoices = co_await state->db->getSyncedInvoicesWithPrescription(localId);
    for (const Row& row : invoices) {
        const json payload = parseJson(text(row.value(QStringLiteral("payload")))).value;
        // The invoice's id comes from the stored payload, where the server's reply put it; the row
        // may still carry the local one.
        const QString invoiceId = jsonText(payload.is_object() ? payload.value("id", json()) : json());
        if (invoiceId.isEmpty() || invoiceId == QLatin1String("null") || !state->api)
            continue;
        const ApiPath path = ApiPath("/api/prescription") / serverId / "link-invoice" / invoiceId;
        try {
            ApiRequest request;
            request.method = "PATCH";
            request.path = path;
            // A refused or failed link is only logged, so the other invoices still get theirs.
            const ApiResponse r = co_await state->api->send(request);
            if (r.statusCode == 200)
                log(QStringLiteral("Prescription %1: linked to invoice %2").arg(localId, invoiceId));
            else
                log(QStringLiteral("Prescription %1: link failed (%2)").arg(localId).arg(r.statusCode));
        } catch (const std::exception& e) {
            log(QStringLiteral("Prescription %1: link error: %2").arg(localId, QString::fromUtf8(e.what())));
        }
    }
}

QCoro::Task<bool> uploadPrescription(std::shared_ptr<SyncState> state, Row row)
{
    // Gives true only for an upload the server accepted. Other outcomes are false, whether the row
    // was too early, out of attempts or failed, so the caller goes on with the next row; only a
    // disposed state throws out of the sending part.
    const QString id = text(row.value(QStringLiteral("id")));
    const int n = row.value(QStringLiteral("failCount")).toInt();
    DatabaseService& db = *state->db;
    // This count is read from the row, so it survives a restart, unlike the attempts of the sales.
    if (n >= state->options.maxAttempts) {
        co_await db.updatePrescriptionStatus(id, QStringLiteral("failed"));
        log(QStringLiteral("Prescription %1: permanently failed after %2 attempts").arg(id).arg(n));
        co_return false;
    }
    const QDateTime last = QDateTime::fromString(text(row.value(QStringLiteral("lastAttemptAt"))), Qt::ISODateWithMs);
    if (last.isValid()) {
        // The wait is 2^n minutes, at most 30, shifted by -30 to +29 seconds so that rows which
        // failed together do not all come back together. After 1 failure that is 90 to 149
        // seconds, after 4 it is 930 to 989. A row without a readable last attempt does not wait.
        const qint64 waitSeconds =
            qint64(std::min(std::pow(2.0, n), 30.0) * 60.0) + qint64(QRandomGenerator::global()->bounded(60)) - 30;
        if (last.secsTo(Clock::now()) < waitSeconds)
            co_return false;
    }
    // Filled in the handler and used after it, because a coroutine cannot await inside a catch
    // block.
    std::optional<QString> failure;
    try {
        const QString original = text(row.value(QStringLiteral("filePath")));
        QString chosen;
        const QString copy = text(row.value(QStringLiteral("compressedFilePath")));
        // A copy made by an earlier attempt is used again instead of compressing once more.
        if (!copy.isEmpty() && QFileInfo::exists(copy)) {
            chosen = copy;
        } else {
            // The copy is named after the queue id, so two files with one name never share a copy.
            chosen = co_await ImageCompressor::compress(original, id);
            stopIfDisposed(*state);
            // The path is stored before the upload, so an attempt that fails after this can start
            // from the copy.
            if (chosen != original)
                co_await db.updatePrescriptionStatus(id, QStringLiteral("pending"), std::nullopt, chosen);
        }
        // The original stands in when the compressed copy is not on the disk.
        if (!QFileInfo::exists(chosen))
            chosen = original;
        if (!QFileInfo::exists(chosen)) {
            // A missing file gets its own status and does not add to the failure count.
            co_await db.updatePrescriptionStatus(id, QStringLiteral("file_missing"));
            log(QStringLiteral("Prescription %1: file missing at both paths").arg(id));
            co_return false;
        }
        QFile file(chosen);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("Cannot read " + chosen).toStdString());
        const QByteArray bytes = file.readAll();
        // Cuts at both kinds of separator: C:\rx\a.jpg and C:/rx/a.jpg both give a.jpg.
        const QString fileName = chosen.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
        const QString customerId = text(row.value(QStringLiteral("customerId")));
        if (!state->api)
            throw std::runtime_error("No connection to the server");
        // Captures by value, so the builder does not depend on this function's locals; a
        // QByteArray shares its data, so the file is not copied for it.
        MultipartBuilder parts = [bytes, fileName, customerId] {
            return std::vector<MultipartPart>{MultipartPart::file(QStringLiteral("file"), bytes, fileName),
                                              MultipartPart::field(QStringLiteral("customerId"), customerId),
                                              MultipartPart::field(QStringLiteral("source"), QStringLiteral("POS"))};
        };
        ApiRequest request;
        request.method = "POST";
        request.path = ApiPath("/api/prescription/upload");
        request.multipart = std::move(parts);
        // A large file on a slow line takes longer than the client's usual limits.
        request.sendTimeout = request.receiveTimeout = prescriptionUploadTimeout(bytes.size());
        const ApiResponse r = co_await state->api->send(std::move(request));
        stopIfDisposed(*state);
        // A refusal counts as a failed attempt, with its status as the reason.
        if (r.statusCode != 200 && r.statusCode != 201) {
            const QString reason = reasonPhrase(r.statusCode);
            co_await db.incrementPrescriptionFailCount(id, QStringLiteral("HTTP %1: %2").arg(r.statusCode).arg(reason));
            co_return false;
        }
        // The id is taken from "id", or from "prescriptionId" when that is absent or null. With
        // neither the row is still synced, under an empty server id, and nothing is linked.
        json idValue = r.data.is_object() ? r.data.value("id", json()) : json();
        if (idValue.is_null() && r.data.is_object())
            idValue = r.data.value("prescriptionId", json());
        const QString serverId = idValue.is_null() ? QString() : jsonText(idValue);
        // Stored before the linking starts, so a sale submitted while the links are being sent
        // already finds the server's id.
        co_await db.updatePrescriptionStatus(id, QStringLiteral("synced"), serverId);
        log(QStringLiteral("Prescription %1: synced successfully (serverId: %2)").arg(id, serverId));
        co_await linkPrescription(state, id, serverId);
        co_return true;
    } catch (const std::exception& e) {
        // A stopped pass is no failed attempt: the row's count stays as it was.
        if (state->disposed)
            throw;
        // An ApiError gives its own message; other exceptions give what().
        failure = dynamic_cast<const ApiError*>(&e) ? static_cast<const ApiError&>(e).message() : QString::fromUtf8(e.what());
    }
    co_await db.incrementPrescriptionFailCount(id, *failure);
    log(QStringLiteral("Prescription %1: sync failed (attempt %2/%3): %4")
            .arg(id)
            .arg(n + 1)
            .arg(state->options.maxAttempts)
            .arg(*failure));
    co_return false;
}

} // namespace

QCoro::Task<void> syncPrescriptions(std::shared_ptr<SyncState> state)
{
    // Rows go one after another, each upload finished before the next begins.
    const Rows rows = co_await state->db->getPendingPrescriptions();
    int uploaded = 0;
    for (const Row& row : rows) {
        stopIfDisposed(*state);
        if (co_await uploadPrescription(state, row))
            ++uploaded;
    }
    // Called once for the whole run, not once per upload.
    if (uploaded > 0 && state->afterUpload && !state->disposed)
        state->afterUpload();
}

// ---- invoices ---------------------------------------------------------------------------------------

QCoro::Task<SubmitOutcome> submitQueuedInvoice(std::shared_ptr<SyncState> state, Row row, bool announce)
{
    // The caller must hold the claim on this sale and pass the row as read after claiming it. A
    // refusal by the server comes back in the outcome; unreadable data, a failed database call or
    // a disposed state throws. Neither way records the failure on the row: that is left to the
    // caller.
    const QString id = text(row.value(QStringLiteral("id")));
    DatabaseService& db = *state->db;
    json payload = parseJson(text(row.value(QStringLiteral("payload")))).value;
    if (!payload.is_object())
        throw std::runtime_error("The queued sale is not readable JSON");

    // Every attached prescription that is already on the server goes with the sale; the others are
    // linked when they are uploaded.
    const QStringList localPrescriptions = attachedPrescriptions(row, payload);
    if (!localPrescriptions.isEmpty()) {
        const auto notYet = [id, announce](const QString& localId) {
            if (announce)
                log(QStringLiteral("Invoice %1: prescription %2 not synced yet, submitting without").arg(id, localId));
        };
        const QStringList known = co_await serverPrescriptionIds(state->db, localPrescriptions, notYet);
        stopIfDisposed(*state);
        json serverIds = json::array();
        for (const QString& serverId : known)
            serverIds.push_back(serverId.toStdString());
        // The request's list, which may mix local and server ids, is replaced by server ids only.
        // When none is known yet the field is removed rather than sent empty.
        if (serverIds.empty())
            payload.erase("prescriptionIds");
        else
            payload["prescriptionIds"] = serverIds;
    }

    InvoiceRequestDto request = InvoiceRequestDto::fromJson(payload);
    // The prefix marks a sale made on this device, which is created on the server; any other id is
    // that of an existing invoice, which is updated.
    const bool isNew = id.startsWith(QLatin1String("local_inv_"));
    // The server keeps a sale once per offline id, so a sale sent again is never made twice.
    if (isNew && (!request.offlineId || request.offlineId->isEmpty()))
        request.offlineId = id;

    // The services below die with the synchroniser: a pass that outlived it stops here.
    stopIfDisposed(*state);
    Result<json> result;
    if (isNew)
        result = co_await state->billing->submitInvoice(request);
    else
        result = co_await state->billing->updateInvoice(id, request);
    SubmitOutcome outcome;
    // Nothing is written here, so the queued payload stays complete for the next attempt.
    if (result.isFailure()) {
        outcome.message = result.failure().message;
        outcome.status = result.failure().statusCode;
        co_return outcome;
    }
    json stored = result.data();
    // In this JSON library null, {} and [] all count as empty.
    if (stored.empty()) {
        // An update answered without a body: what was sent is what the server now holds.
        stored = request.toJson();
        // The stored payload needs an id, because linkPrescription reads it from there; the row's
        // own id serves when the request has none.
        if (payload.contains("id"))
            stored["id"] = payload["id"];
        else
            stored["id"] = id.toStdString();
    }
    // The local ids stay with the stored sale, including those already uploaded, so that a later
    // upload can find the invoice it belongs to.
    if (!localPrescriptions.isEmpty()) {
        json list = json::array();
        for (const QString& l : localPrescriptions)
            list.push_back(l.toStdString());
        stored["localPrescriptionIds"] = list;
    }
    // Written before the outcome is marked ok: if this throws, the caller counts a failed attempt,
    // and for a new sale the offline id keeps the repeat from making a second one.
    co_await db.updateInvoiceStatusAndPayload(id, QString::fromStdString(stored.dump()));
    outcome.ok = true;
    outcome.invoice = std::move(stored);
    co_return outcome;
}

QCoro::Task<void> syncInvoices(std::shared_ptr<SyncState> state)
{
    const Rows rows = co_await state->db->getPendingInvoices();
    const QString tenant = state->db->tenantId();
    // Declared before the guard that refers to it, so it is still alive when the guard runs.
    int sent = 0;
    // Told when the step ends, also when it ends early: the sales sent by then are on the server.
    const auto tell = qScopeGuard([&sent, state] {
        if (sent > 0 && state->afterInvoicesSent && !state->disposed)
            state->afterInvoicesSent();
    });
    for (const Row& row : rows) {
        stopIfDisposed(*state);
        const QString id = text(row.value(QStringLiteral("id")));
        // The counts live in memory: after a restart, or after syncNow(), a sale at the limit is
        // tried again if its row is still pending.
        if (state->attempts.value(id) >= state->options.maxAttempts)
            continue;
        // Lives for one turn of the loop, so the id is released after the row's new status is
        // stored, and also on every `continue`.
        InvoiceClaim claim(tenant, id);
        if (!claim.held())
            continue; // being sent, or rewritten by a checkout, right now
        // The list was read before the earlier rows were sent: an edit checked out meanwhile may have
        // replaced this sale's payload or sent the sale itself, so what goes out is the row as it is now.
        const std::optional<Row> current = co_await state->db->getQueuedInvoice(id);
        stopIfDisposed(*state);
        if (!current || !isUnsent(*current))
            continue;
        SubmitOutcome outcome;
        try {
            outcome = co_await submitQueuedInvoice(state, *current, true);
        } catch (const std::exception& e) {
            // Disposal ends the step and leaves the sale queued as it was.
            if (state->disposed)
                throw;
            // The outcome is still the fresh one, with ok false, so the failure is counted below
            // like a refusal.
            outcome.message = QString::fromUtf8(e.what());
        }
        if (outcome.ok) {
            state->attempts.remove(id);
            ++sent;
            continue;
        }
        const int count = state->attempts.value(id) + 1;
        state->attempts.insert(id, count);
        // At the default limit of 5, failures 1 to 4 keep the sale pending for the next pass and
        // the fifth marks it failed.
        const QString status = count < state->options.maxAttempts ? QStringLiteral("pending") : QStringLiteral("failed");
        co_await state->db->updateInvoiceError(id, status, outcome.message, count);
    }
}

// ---- inventory snapshot -----------------------------------------------------------------------------

namespace {

// A missing value becomes an invalid QVariant, which differs from an empty text.
QVariant opt(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }

// Reads a page of medicines and turns them into rows of the local copy (off the UI thread).
std::vector<localdb::InventoryItem> toInventoryItems(const json& items)
{
    std::vector<localdb::InventoryItem> out;
    // Runs on a background thread, so it works only on the page it is given and touches no state
    // of the synchroniser.
    out.reserve(items.size());
    std::string lastError;
    for (const json& raw : items) {
        MedicineListItemDto m;
        try {
            m = MedicineListItemDto::fromJson(raw);
        } catch (const std::exception& e) {
            // One medicine that cannot be read is left out of the local copy and named in the log; the
            // snapshot goes on with the others.
            const QString id = jsonText(raw.is_object() ? raw.value("id", json()) : json());
            // Kept past the loop for the case in which the whole page fails; a page that is simply
            // empty leaves it blank and gives an empty list without an error.
            lastError = "Medicine " + id.toStdString() + " could not be read: " + e.what();
            log(QStringLiteral("⚠️ [Sync] Medicine %1 left out of the inventory snapshot: %2").arg(id, QString::fromUtf8(e.what())));
            continue;
        }
        localdb::InventoryItem it;
        it.id = m.id;
        it.name = m.name;
        it.manufacturer = opt(m.manufacturer);
        it.batchNumber = opt(m.batchNumber);
        // A moment of the server keeps its "Z": without it the row's expiry read back as local time fell
        // 5:30 hours early in India (April's expiry, stored as 31 Mar 18:30 UTC, showed March). The
        // date part stays the UTC date the expiry classes compare.
        it.expiryDate = m.expiryDate ? QVariant(m.expiryDate->timeSpec() == Qt::UTC
                                                    ? isoUtcText(*m.expiryDate)
                                                    : m.expiryDate->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
                                     : QVariant();
        it.sellingPrice = m.sellingPrice;
        it.purchasePrice = m.purchasePrice;
        it.mrpPrice = m.mrpPrice;
        it.stockQuantity = m.stockQuantity;
        it.gstPercent = m.gstPercent;
        it.hsnCode = opt(m.hsnCode);
        it.schedule = opt(m.schedule);
        it.rackNumber = opt(m.rackNumber);
        it.rackRow = opt(m.rackRow);
        it.rackColumn = opt(m.rackColumn);
        it.unit = opt(m.unit);
        it.unitOptions = opt(m.unitOptions);
        it.packSize = opt(m.packSize);
        it.supplierName = opt(m.supplierName);
        out.push_back(std::move(it));
    }
    // A page of which no medicine can be read fails the snapshot: the local copy stays as it was.
    if (out.empty() && !lastError.empty())
        throw std::runtime_error(lastError);
    return out;
}

QCoro::Task<std::vector<localdb::InventoryItem>> fetchPage(std::shared_ptr<SyncState> state, int page, qint64* total)
{
    stopIfDisposed(*state); // the inventory service dies with the synchroniser
    MedicineFilters filters;
    filters.activeOnly = true;
    Result<PaginatedMedicinesDto> result = co_await state->inventory->getMedicines(page, state->options.snapshotPageSize, filters);
    stopIfDisposed(*state);
    // A failed page becomes an exception, so the caller drops the pages already read instead of
    // storing part of the stock.
    if (result.isFailure())
        throw std::runtime_error(result.failure().message.toStdString());
    // Only the first page is asked for the total; later calls pass null.
    if (total)
        *total = result.data().total;
    // The page is moved, not copied, and the background function shares its ownership, so it stays
    // valid for as long as that function exists.
    auto items = std::make_shared<json>(std::move(result.data().items));
    auto convert = [items] { return toInventoryItems(*items); };
    QCoro::Task<std::vector<localdb::InventoryItem>> converting = inBackground(std::move(convert));
    std::vector<localdb::InventoryItem> rows = co_await std::move(converting);
    co_return rows;
}

} // namespace

QCoro::Task<void> syncInventoryData(std::shared_ptr<SyncState> state)
{
    // Separate from the flag of the pass, because forceInventorySync() comes here without one.
    if (state->inventoryBusy) {
        log(QStringLiteral("🔄 [Sync] Inventory sync already in progress, skipping"));
        co_return;
    }
    // At the default of 300 seconds a copy 240 seconds old is kept and one 300 seconds old is
    // fetched again, so most of the passes that run every minute stop here.
    if (state->lastSnapshot && state->lastSnapshot->secsTo(Clock::now()) < state->options.snapshotFreshSeconds)
        co_return;
    state->inventoryBusy = true;
    try {
        qint64 total = 0;
        std::vector<localdb::InventoryItem> all = co_await fetchPage(state, 1, &total);
        const int pageSize = state->options.snapshotPageSize;
        // Rounds up: 12001 medicines at 5000 a page give 17000 / 5000, so 3 pages, while exactly
        // 10000 give 2. The count is that of the first page's reply; a total of 0 leaves the one
        // page already read.
        const qint64 pages = total < 1 ? 1 : (total + pageSize - 1) / pageSize;
        for (int page = 2; page <= pages; ++page) {
            std::vector<localdb::InventoryItem> more = co_await fetchPage(state, page, nullptr);
            std::move(more.begin(), more.end(), std::back_inserter(all));
        }
        // Reached only when every page was read, so a failure halfway leaves the local copy alone.
        co_await state->db->syncInventory(std::move(all));
        // Set after the copy is stored: a failed snapshot does not count as fresh, and the next
        // pass tries again.
        state->lastSnapshot = Clock::now();
        state->inventoryBusy = false;
    } catch (const std::exception& e) {
        // Cleared before the exception goes on, or every later snapshot would be skipped as
        // already running. A pass logs the exception; forceInventorySync() hands it to its caller.
        state->inventoryBusy = false;
        log(QStringLiteral("Failed to sync inventory: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

} // namespace kelvora::sync
