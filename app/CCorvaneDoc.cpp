/*
 * Resets the modified flag for a new document and reports success.
 */
#include "app/CCorvaneDoc.h"

namespace corvane {

CCorvaneDoc::~CCorvaneDoc() = default;

bool CCorvaneDoc::OnNewDocument() {
  modified_ = false;
  return true;
}

}  // namespace corvane
