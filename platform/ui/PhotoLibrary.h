#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

// The device's photo library, as far as the application writes to it: pictures saved to the
// saved-photos album. Saved pictures are files in <home>/Media/DCIM, in the order saved. The
// person may have refused access (tests and the shell set it), which fails every save.
class PhotoLibrary {
 public:
  static PhotoLibrary& shared();

  // Writes picture bytes (JPEG or PNG) as a new photo. The completion comes on the main loop with
  // an empty error, or the error's description.
  void writeImageDataToSavedPhotosAlbum(const std::string& data,
                                        std::function<void(const std::string& error)> completion);
  const std::vector<std::string>& savedPhotos() const { return saved_; }
  bool isAuthorized() const { return authorized_; }
  void setAuthorized(bool authorized) { authorized_ = authorized; }
  void reset();

 private:
  std::vector<std::string> saved_;
  bool authorized_ = true;
};

}  // namespace ui
