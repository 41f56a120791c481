#pragma once

// The shop's figures of the day and the month, as GET /api/dashboard sends them: one record for the home
// screen and the reports screen, each showing its part of it.
//
// Numbers are lenient: a real, an integer or a numeric text reads (integers truncate a real and refuse
// a fraction written as text), anything else is 0. Texts, lists, list elements and the e-mail flag must be
// of their own kind or null: another kind throws JsonKindError, and the services call the reply unreadable.

#include "core/json_readers.h"

#include <QString>

#include <vector>

namespace kelvora {

struct DailySalePoint {
    QString date;     // the day's short label, as the server words it
    QString fullDate; // the day's long label (a bar's tooltip); may be empty
    double revenue = 0;
    qint64 invoiceCount = 0;

    static DailySalePoint fromJson(const json& body);
};

struct TopMedicineItem {
    QString name;
    double quantitySold = 0;
    double revenue = 0;

    static TopMedicineItem fromJson(const json& body);
};

struct RecentInvoiceItem {
    QString invoiceNumber;
    QString customerName;
    double totalAmount = 0;
    QString paymentMode;

    static RecentInvoiceItem fromJson(const json& body);
};

struct DashboardStats {
    double todayRevenue = 0;
    qint64 todayInvoiceCount = 0;
    double todayAverageOrderValue = 0;
    qint64 totalMedicines = 0;
    qint64 lowStockCount = 0;
    qint64 expiringSoonCount = 0;
    qint64 expiredCount = 0;
    qint64 generalScheduleCount = 0;
    qint64 scheduleHCount = 0;
    qint64 scheduleH1Count = 0;
    qint64 scheduleXCount = 0;
    qint64 totalCustomers = 0;
    qint64 newCustomersThisMonth = 0;
    double monthRevenue = 0;
    qint64 monthInvoiceCount = 0;
    std::vector<DailySalePoint> salesTrend;
    std::vector<TopMedicineItem> topMedicines;
    std::vector<RecentInvoiceItem> recentInvoices;
    qint64 cashCount = 0;
    qint64 upiCount = 0;
    qint64 cardCount = 0;
    double totalCreditDue = 0;
    qint64 creditInvoiceCount = 0;
    bool isEmailVerified = false;

    // `body` must be an object.
    static DashboardStats fromJson(const json& body);
};

} // namespace kelvora
