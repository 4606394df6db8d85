#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collector/RecordStore.h"

namespace corvane {

// The dashboard's filter from the query of its address: "country", "region",
// "from" and "to" (dates "YYYY-MM-DD"; a date of another form is ignored).
QualityFilter DashboardFilter(std::string_view query);

// One component of a query: "+" as a blank, "%XX" as its byte.
std::string DecodeQueryComponent(std::string_view text);

// The dashboard as one HTML page, its charts drawn as inline SVG: the
// attempts and failure rate per access point (the worst first), the same of
// the mobile calls by operator and APN in a section of their own
// (MobileCalls.h; shown once the store holds any mobile call), the failures
// by RAS error code with their names, the distribution of connection times,
// the attempts per hour over the last seven days of the filtered records,
// and a form for the filter. Every value from the records is escaped.
// nullopt with `storeError` set when the store cannot be read: a page of
// zeros would say "no calls yet".
std::optional<std::string> RenderDashboardPage(const RecordStore& store, const QualityFilter& filter,
                                               std::string& storeError);

}  // namespace corvane
