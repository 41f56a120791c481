// The operations of the staff roster, departments, wards, the laboratory, the theatre, the tariff and the
// reports.

#include "features/hms/services/hms_service.h"

#include "features/hms/services/hms_replies.h"

#include <QDebug>

namespace kelvora {

using namespace hms;

namespace {

// A status outside 2xx fails with the body's `message` (and `title` when `useTitle`), else `fallback`.
std::optional<Failure> outside2xx(const ApiResponse& r, const char* fallback, bool useTitle = true)
{
    // Stricter than refused(), which starts at 400: a 302 fails here but would pass there. A
    // status of 0 goes through like a 2xx.
    if (r.statusCode == 0 || (r.statusCode >= 200 && r.statusCode <= 299))
        return std::nullopt;
    return Failure(exceptionText(replyMessage(r, QString::fromUtf8(fallback), useTitle)), r.statusCode);
}

HmsTask<void> checked(ApiClient& api, ApiRequest req, const char* fallback, bool useTitle = true)
{
    // The lambda keeps the bare pointer and runs only once the reply is in, so the fallback text
    // must outlive the request. The callers pass string literals, which last as long as the
    // program; a pointer into a temporary string would dangle.
    return exchange<void>(api, std::move(req), [fallback, useTitle](const ApiResponse& r) -> Result<void> {
        if (std::optional<Failure> f = outside2xx(r, fallback, useTitle))
            return *f;
        return Success<void>{};
    });
}

HmsTask<HmsDoctorDto> checkedDoctor(ApiClient& api, ApiRequest req, const char* fallback)
{
    return exchange<HmsDoctorDto>(api, std::move(req), [fallback](const ApiResponse& r) -> Result<HmsDoctorDto> {
        if (std::optional<Failure> f = outside2xx(r, fallback))
            return *f;
        // The status has already passed, so what can still fail here is the shape: a 200 whose
        // body is an array gives "Exception: type error: the reply is not an object". If fromJson
        // throws below, exchange turns that into a Failure as well.
        Result<json> body = objectBody(r);
        if (body.isFailure())
            return body.failure();
        return Success{HmsDoctorDto::fromJson(body.data())};
    });
}

json bedBody(const QString& bedNumber, double dailyRent)
{
    json body = json::object();
    body["bedNumber"] = ss(bedNumber);
    body["dailyRent"] = dailyRent;
    return body;
}

ApiQuery fromTo(const QString& from, const QString& to)
{
    ApiQuery query;
    query.add(QStringLiteral("from"), from).add(QStringLiteral("to"), to);
    return query;
}

} // namespace

HmsTask<std::vector<HmsDoctorDto>> HmsService::getDoctors()
{
    // Being lenient, a 403 with an object body comes back as an empty list, so the caller cannot
    // tell a refusal from a hospital without doctors.
    return lenientList<HmsDoctorDto>(m_api, request("GET", ApiPath("/api/hms/staff/doctors")));
}

HmsTask<HmsDoctorDto> HmsService::createDoctor(json doctor)
{
    // The empty braces stand for the query. They are needed because the body is the fourth
    // argument of request().
    return checkedDoctor(m_api, request("POST", ApiPath("/api/hms/staff/doctors"), {}, std::move(doctor)),
                         "Failed to create doctor");
}

HmsTask<HmsDoctorDto> HmsService::updateDoctor(QString doctorId, json doctor)
{
    return checkedDoctor(m_api, request("PUT", ApiPath("/api/hms/staff/doctors") / doctorId, {}, std::move(doctor)),
                         "Failed to update doctor");
}

HmsTask<void> HmsService::activateDoctor(QString doctorId)
{
    // No body is sent and none is read back; success means just that the status passed, so the
    // caller has to load the doctor again to see the change.
    return checked(m_api, request("PUT", ApiPath("/api/hms/staff/doctors") / doctorId / "activate"),
                   "Failed to activate doctor");
}

HmsTask<void> HmsService::deactivateDoctor(QString doctorId)
{
    return checked(m_api, request("PUT", ApiPath("/api/hms/staff/doctors") / doctorId / "deactivate"),
                   "Failed to deactivate doctor");
}

HmsTask<std::vector<HmsDepartmentDto>> HmsService::getDepartments()
{
    // Strict, unlike the list of doctors: a 403 with an object body is a Failure here and not an
    // empty list.
    return strictList<HmsDepartmentDto>(m_api, request("GET", ApiPath("/api/hms/departments")));
}

HmsTask<HmsDepartmentDto> HmsService::createDepartment(json department)
{
    // The reply must be the department itself. A reply below 400 without an object is reported as
    // a Failure, although the status was not a refusal.
    return record<HmsDepartmentDto>(m_api, request("POST", ApiPath("/api/hms/departments"), {}, std::move(department)));
}

HmsTask<HmsDepartmentDto> HmsService::updateDepartment(QString departmentId, json department)
{
    return record<HmsDepartmentDto>(
        m_api, request("PUT", ApiPath("/api/hms/departments") / departmentId, {}, std::move(department)));
}

HmsTask<void> HmsService::deleteDepartment(QString departmentId)
{
    return done(m_api, request("DELETE", ApiPath("/api/hms/departments") / departmentId));
}

HmsTask<void> HmsService::toggleDepartmentStatus(QString departmentId)
{
    // The false leaves the body's title out of the message: a 404 with only the title "Not Found"
    // reads "Exception: Failed to toggle status".
    return checked(m_api, request("PUT", ApiPath("/api/hms/departments") / departmentId / "toggle-status"),
                   "Failed to toggle status", false);
}

HmsTask<std::vector<WardDto>> HmsService::getWards()
{
    // Gives the same results as lenientList, error replies read as an empty list included. It has
    // its own loop so that an element of the wrong kind is also logged.
    return exchange<std::vector<WardDto>>(
        m_api, request("GET", ApiPath("/api/hms/wards")), [](const ApiResponse& r) -> Result<std::vector<WardDto>> {
            if (!r.data.is_array())
                return Success{std::vector<WardDto>{}};
            std::vector<WardDto> wards;
            for (const json& element : r.data) {
                // One bad element fails the whole call: with two good wards followed by a string,
                // the two already read are dropped. The text matches what readElements throws once
                // exchange has added the prefix, so callers see the same message from either way
                // of reading.
                if (!element.is_object()) {
                    qDebug().noquote() << "Error parsing WardDto: an element of the list is not an object";
                    qDebug().noquote() << "Error in getWards: an element of the list is not an object";
                    return Failure(exceptionText(QStringLiteral("type error: an element of the list is not an object")));
                }
                // A ward that fromJson cannot read throws out of the loop. exchange makes it a
                // Failure, and neither log line above is written.
                wards.push_back(WardDto::fromJson(element));
            }
            return Success{std::move(wards)};
        });
}

HmsTask<WardDto> HmsService::createWard(QString name, QString type)
{
    json body = json::object();
    body["name"] = ss(name);
    body["type"] = ss(type);
    return record<WardDto>(m_api, request("POST", ApiPath("/api/hms/wards"), {}, std::move(body)));
}

HmsTask<void> HmsService::deleteWard(QString wardId)
{
    return done(m_api, request("DELETE", ApiPath("/api/hms/wards") / wardId));
}

HmsTask<BedDto> HmsService::addBed(QString wardId, QString bedNumber, double dailyRent)
{
    // The ward is named by the path and not by the body: for ward "W1" the request goes to
    // /api/hms/wards/W1/beds.
    return record<BedDto>(m_api, request("POST", ApiPath("/api/hms/wards") / wardId / "beds", {}, bedBody(bedNumber, dailyRent)));
}

HmsTask<void> HmsService::updateBedStatus(QString bedId, QString bedNumber, double dailyRent)
{
    // Number and rent travel in the same body as the status, so the caller needs the bed's present
    // values at hand even when just the status is to change.
    json body = bedBody(bedNumber, dailyRent);
    body["status"] = "Available";
    return done(m_api, request("PUT", ApiPath("/api/hms/beds") / bedId, {}, std::move(body)));
}

HmsTask<void> HmsService::deleteBed(QString bedId)
{
    return done(m_api, request("DELETE", ApiPath("/api/hms/beds") / bedId));
}

namespace {

// A move of a patient: refused from 400 up; done otherwise, with the admission when the body reads as one.
HmsTask<std::optional<AdmissionDto>> admissionStep(ApiClient& api, ApiRequest req)
{
    return hms::exchange<std::optional<AdmissionDto>>(
        api, std::move(req), [](const ApiResponse& r) -> Result<std::optional<AdmissionDto>> {
            // The status alone decides between failure and success. From here on the call
            // succeeds, and the body can only add the admission.
            if (hms::refused(r))
                return hms::refusedStatus(r);
            std::optional<AdmissionDto> admission;
            if (r.data.is_object()) {
                // This catch has to stay inside the reader. Without it exchange would report a
                // Failure for a move the server has already made, and the user might admit the
                // same patient twice. When fromJson throws, the assignment never happens, so the
                // admission stays empty.
                try {
                    admission = AdmissionDto::fromJson(r.data);
                } catch (const std::exception&) {
                }
            }
            return Success{std::move(admission)};
        });
}

} // namespace

// The parameter is called req here, though the header says request: a parameter of that name would
// hide the helper request() called in the body. The other operations that take a request record do
// the same.
HmsTask<std::optional<AdmissionDto>> HmsService::admitPatient(AdmitRequest req)
{
    return admissionStep(m_api, request("POST", ApiPath("/api/hms/adt/admit"), {}, req.toJson()));
}

HmsTask<std::optional<AdmissionDto>> HmsService::transferPatient(TransferRequest req)
{
    return admissionStep(m_api, request("POST", ApiPath("/api/hms/adt/transfer"), {}, req.toJson()));
}

HmsTask<std::optional<AdmissionDto>> HmsService::dischargePatient(DischargeRequest req)
{
    return admissionStep(m_api, request("POST", ApiPath("/api/hms/adt/discharge"), {}, req.toJson()));
}

HmsTask<json> HmsService::getLabTests(std::optional<QString> text, std::optional<QString> category)
{
    ApiQuery query;
    // An empty search text counts as no filter. With text "" and category "Blood" only the
    // category is sent; with neither, the path goes out without a query.
    if (text && !text->isEmpty())
        query.add(QStringLiteral("q"), *text);
    if (category && !category->isEmpty())
        query.add(QStringLiteral("category"), *category);
    return rawObject(m_api, request("GET", ApiPath("/api/hms/lab/tests"), query));
}

HmsTask<std::vector<QString>> HmsService::getLabTestCategories()
{
    return exchange<std::vector<QString>>(
        m_api, request("GET", ApiPath("/api/hms/lab/tests/categories")),
        [](const ApiResponse& r) -> Result<std::vector<QString>> {
            // lenientList cannot serve here, since it rejects elements that are not objects and
            // needs a fromJson. The categories keep the server's order, with duplicates left in,
            // and a body that is no array gives an empty list.
            std::vector<QString> categories;
            if (r.data.is_array())
                for (const json& element : r.data)
                    categories.push_back(jsonText(element));
            return Success{std::move(categories)};
        });
}

HmsTask<LabTestMasterDto> HmsService::createLabTest(json test)
{
    return record<LabTestMasterDto>(m_api, request("POST", ApiPath("/api/hms/lab/tests"), {}, std::move(test)));
}

HmsTask<void> HmsService::updateLabTest(QString testId, json test)
{
    // Unlike createLabTest, which returns the stored test, this ignores the body of the reply.
    // Load the tests again to see what the server kept.
    return done(m_api, request("PUT", ApiPath("/api/hms/lab/tests") / testId, {}, std::move(test)));
}

HmsTask<void> HmsService::deleteLabTest(QString testId)
{
    return done(m_api, request("DELETE", ApiPath("/api/hms/lab/tests") / testId));
}

HmsTask<std::vector<LabPanelDto>> HmsService::getLabPanels()
{
    return lenientList<LabPanelDto>(m_api, request("GET", ApiPath("/api/hms/lab/panels")));
}

HmsTask<void> HmsService::createLabPanel(json panel)
{
    // The reply is not read, so the new panel's id does not come back. It has to be looked up
    // through getLabPanels before the panel can be updated or deleted.
    return done(m_api, request("POST", ApiPath("/api/hms/lab/panels"), {}, std::move(panel)));
}

HmsTask<void> HmsService::updateLabPanel(QString panelId, json panel)
{
    return done(m_api, request("PUT", ApiPath("/api/hms/lab/panels") / panelId, {}, std::move(panel)));
}

HmsTask<void> HmsService::deleteLabPanel(QString panelId)
{
    return done(m_api, request("DELETE", ApiPath("/api/hms/lab/panels") / panelId));
}

HmsTask<json> HmsService::createLabOrder(CreateLabOrderRequest req)
{
    // Returned as raw JSON and not as a LabOrderDto, so the caller has to check the fields it
    // uses.
    return rawObject(m_api, request("POST", ApiPath("/api/hms/lab/orders"), {}, req.toJson()));
}

HmsTask<std::vector<LabOrderDto>> HmsService::getPendingLabOrders()
{
    return lenientList<LabOrderDto>(m_api, request("GET", ApiPath("/api/hms/lab/orders/pending")));
}

HmsTask<std::vector<LabOrderDto>> HmsService::getPatientLabOrders(QString patientId)
{
    return lenientList<LabOrderDto>(m_api, request("GET", ApiPath("/api/hms/lab/orders/patient") / patientId));
}

HmsTask<void> HmsService::collectSample(QString orderId, json sample)
{
    // The order id sits in the middle of the path: for order "7" it is
    // /api/hms/lab/orders/7/collect-sample.
    return done(m_api, request("PUT", ApiPath("/api/hms/lab/orders") / orderId / "collect-sample", {}, std::move(sample)));
}

HmsTask<json> HmsService::getLabOrderReport(QString orderId)
{
    return rawObject(m_api, request("GET", ApiPath("/api/hms/lab/orders") / orderId / "report"));
}

HmsTask<void> HmsService::updateLabResult(QString resultId, UpdateLabResultRequest req)
{
    return done(m_api, request("PUT", ApiPath("/api/hms/lab/results") / resultId, {}, req.toJson()));
}

HmsTask<void> HmsService::verifyLabResult(QString resultId, QString verifiedBy)
{
    json body = json::object();
    // The name comes from the caller, because this class holds nothing but the client and does not
    // know who is signed in.
    body["verifiedBy"] = ss(verifiedBy);
    return done(m_api, request("PUT", ApiPath("/api/hms/lab/results") / resultId / "verify", {}, std::move(body)));
}

HmsTask<std::vector<SurgeryDto>> HmsService::getTheatreSchedule(QString theatreId)
{
    // An empty schedule may also mean that the server refused the request with a 4xx, as the
    // reader is lenient.
    return lenientList<SurgeryDto>(m_api, request("GET", ApiPath("/api/hms/ot/theatres") / theatreId / "schedule"));
}

HmsTask<SurgeryDto> HmsService::scheduleSurgery(ScheduleSurgeryRequest req)
{
    return record<SurgeryDto>(m_api, request("POST", ApiPath("/api/hms/ot/surgeries"), {}, req.toJson()));
}

HmsTask<SurgeryDto> HmsService::updateSurgeryStatus(QString surgeryId, QString status)
{
    json body = json::object();
    body["status"] = ss(status);
    return record<SurgeryDto>(m_api, request("PUT", ApiPath("/api/hms/ot/surgeries") / surgeryId / "status", {}, std::move(body)));
}

HmsTask<std::vector<ServiceChargeMasterDto>> HmsService::getServiceCharges()
{
    // A refusal shows up as a Failure, so an empty tariff really is an empty array from the
    // server.
    return strictList<ServiceChargeMasterDto>(m_api, request("GET", ApiPath("/api/hms/service-charges")));
}

HmsTask<ServiceChargeMasterDto> HmsService::createServiceCharge(json charge)
{
    return record<ServiceChargeMasterDto>(m_api, request("POST", ApiPath("/api/hms/service-charges"), {}, std::move(charge)));
}

HmsTask<ServiceChargeMasterDto> HmsService::updateServiceCharge(QString chargeId, json charge)
{
    return record<ServiceChargeMasterDto>(
        m_api, request("PUT", ApiPath("/api/hms/service-charges") / chargeId, {}, std::move(charge)));
}

HmsTask<void> HmsService::deleteServiceCharge(QString chargeId)
{
    return done(m_api, request("DELETE", ApiPath("/api/hms/service-charges") / chargeId));
}

HmsTask<void> HmsService::toggleServiceChargeStatus(QString chargeId)
{
    // The request does not say which state is wanted, and the reply is not read for the new one.
    // Reload the charges afterwards instead of assuming the result.
    return checked(m_api, request("PUT", ApiPath("/api/hms/service-charges") / chargeId / "toggle-status"),
                   "Failed to toggle status", false);
}

HmsTask<json> HmsService::getCensusReport()
{
    return rawObject(m_api, request("GET", ApiPath("/api/hms/reports/census")));
}

HmsTask<json> HmsService::getDailyMisReport(QString date)
{
    ApiQuery query;
    // The date goes out as the text it was given; the caller is responsible for the format the
    // server expects.
    query.add(QStringLiteral("date"), date);
    return rawObject(m_api, request("GET", ApiPath("/api/hms/reports/daily-mis"), query));
}

HmsTask<json> HmsService::getRevenueReport(QString from, QString to)
{
    return rawObject(m_api, request("GET", ApiPath("/api/hms/reports/revenue"), fromTo(from, to)));
}

HmsTask<RawList> HmsService::getDoctorPerformanceReport(QString from, QString to)
{
    // Reads its reply differently from the revenue report over the same range: on a 403 with an
    // object body the revenue report fails, while this one gives an empty list. A 5xx fails both,
    // since the client raises it before any reader runs.
    return lenientList<json>(m_api, request("GET", ApiPath("/api/hms/reports/doctor-performance"), fromTo(from, to)));
}

HmsTask<json> HmsService::getBedOccupancyReport()
{
    // An empty array is a Failure here, because a raw object report accepts nothing but a JSON
    // object.
    return rawObject(m_api, request("GET", ApiPath("/api/hms/reports/bed-occupancy")));
}

} // namespace kelvora
