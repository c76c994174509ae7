#pragma once

#include <string>

// What the upload service tells the screen that shows the attachments, per task id, on the main
// run loop.
class FTPServiceDelegate {
 public:
  virtual ~FTPServiceDelegate() = default;
  virtual void didCompletePercent(float percent, const std::string& taskId) = 0;
  // The submissions service accepted the completion notice: the attachment is done.
  virtual void didCompleteUploadRequest(const std::string& taskId) = 0;
  // The upload failed, or its completion notice was refused or could not be sent.
  virtual void didFailRequest(const std::string& taskId) = 0;
};
