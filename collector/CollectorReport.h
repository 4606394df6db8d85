#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "collector/RecordStore.h"

namespace corvane {

// The collector's report on the records of `store`, written to `out`: the
// number of records; with `withRecords` the records one by one, streamed as
// they are read; then the store's figures (attempts, failures, failure rate
// and median connection time per access point, worst first; the same of the
// mobile calls per operator and APN (MobileCalls.h), when there are any,
// in a section of their own, never among the access points; failures by
// error code; the median connection time of the connected calls, error code
// 0 with a connection time; the connection times in buckets; attempts and
// failures per day and per hour of dial start). Nothing is held in memory
// but the figures. False when `out` fails or the store cannot be read; then
// `storeError` says why the store could not be read (empty when `out`
// failed). A store that fails is never reported as empty.
//
// Text: a character that would control a terminal (C0, DEL, C1) is shown as
// "\xNN" (C1 "\u00NN"), and a byte that is not UTF-8 as U+FFFD.
bool WriteCollectorReport(const RecordStore& store, std::FILE* out, bool withRecords, std::string& storeError);

// JSON: one object, always valid UTF-8 (a byte that is not UTF-8 becomes
// U+FFFD): "count"; with `withRecords` "records" (objects of "id",
// "received", "path" and the record's named fields as strings);
// "accessPoints" (worst first: "popId", "country", "region", "city",
// "attempts", "connected", "failed", "failureRate",
// "medianConnectionSeconds"; no mobile plan); "mobilePlans" (by operator:
// "popId", "country", "operator", "mccmnc", "apn" and the same figures);
// "failures" ("errorCode", "count"; the most
// frequent first); "medianConnectionSeconds" (null without connected calls);
// "connectionTimes" ("fromSeconds" (null for the bucket of negative times),
// "toSeconds" (null for the open-ended bucket), "count"); "days" and "hours"
// ("day"/"hour", "attempts", "failures"). False as for WriteCollectorReport.
bool WriteCollectorReportJson(const RecordStore& store, std::FILE* out, bool withRecords, std::string& storeError);

// `text` as a JSON string literal, quotes included.
std::string JsonText(std::string_view text);

}  // namespace corvane
