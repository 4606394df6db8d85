#pragma once

namespace corvane {

// The dialer's document: it holds no data. Storing and loading do nothing;
// only the modified flag is kept.
class CCorvaneDoc {
 public:
  virtual ~CCorvaneDoc();
  // A new, empty document: nothing of its own to set up.
  virtual bool OnNewDocument();
  virtual bool IsModified() const { return modified_; }
  virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

 private:
  bool modified_ = false;
};

}  // namespace corvane
