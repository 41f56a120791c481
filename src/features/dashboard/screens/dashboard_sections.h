#pragma once

// The titled cards of the home screen's lower rows, each made from the statistics of one reply.

#include "models/dashboard_stats.h"

#include <memory>

class QWidget;

namespace kelvora::dashboard {

// "Sales Trend (7 Days)": the line of the trend, or "No sales data available".
QWidget* salesTrendCard(const std::shared_ptr<const DashboardStats>& stats, QWidget* parent);
QWidget* stockHealthCard(const DashboardStats& stats, QWidget* parent);
// The first five best sellers, or "No data available".
QWidget* topMedicinesCard(const DashboardStats& stats, QWidget* parent);
QWidget* customersCard(const DashboardStats& stats, QWidget* parent);
// The first five invoices, or "No recent invoices".
QWidget* recentInvoicesCard(const DashboardStats& stats, QWidget* parent);
QWidget* emailBanner(QWidget* parent);

} // namespace kelvora::dashboard
