// One agent process of the concurrency test: appends records to a data file
// the way report runs do and, between them, uploads the file the way report
// runs do, so that many such processes meet only through the file's locks.
//
//   agent_load_helper DATAFILE ID RECORDS UPLOAD_EVERY [ADDRESS]
//
// Record i of process ID carries the user name "pID-rI".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "agent/QualityRecord.h"
#include "agent/QualityUpload.h"
#include "agent/ReportRun.h"
#include "platform/system/TextFormat.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: agent_load_helper DATAFILE ID RECORDS UPLOAD_EVERY [ADDRESS]\n");
    return 2;
  }
  const std::string dataFile = argv[1];
  const int id = std::atoi(argv[2]);
  const int records = std::atoi(argv[3]);
  const int uploadEvery = std::atoi(argv[4]);
  const std::string address = argc > 5 ? argv[5] : "";

  corvane::SystemClock clock;
  corvane::UploadSettings settings;
  settings.timeout.seconds = 10;
  int failures = 0;
  for (int i = 0; i < records; ++i) {
    corvane::QualityRecord record;
    record.userName = corvane::Format("p%d-r%d", id, i);
    record.agentVersion = corvane::kAgentVersion;
    record.city = "San Jose, \"CA\"";
    if (!corvane::AppendQualityRecord(dataFile, record)) ++failures;
    if (!address.empty() && uploadEvery > 0 && (i + 1) % uploadEvery == 0)
      corvane::UploadDataFile({address}, dataFile, clock, settings);
  }
  return failures == 0 ? 0 : 1;
}
