#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <map>
#include <memory>
#include <vector>

namespace ui {

class ImagePickerController;

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  // The picture as taken (the original image).
  virtual void imagePickerDidFinishPickingImage(ImagePickerController&, const ImageRef&) {}
  // The library picker: the full-screen image of each chosen picture, in the order chosen.
  virtual void imagePickerDidFinishPickingAssets(ImagePickerController&, const std::vector<ImageRef>&) {}
  virtual void imagePickerDidCancel(ImagePickerController&) {}
};

// The camera and the photo-library pickers, presented modally by a screen. The person's side (tests,
// the shell) answers with pictures, the camera's shutter or a cancel.
class ImagePickerController : public ViewController {
 public:
  enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

  // The camera follows the capture back end (CaptureBackend.h): with the desktop's devices, only
  // while a camera is found.
  static bool isSourceTypeAvailable(SourceType source);
  // Every source is available in a new application until a test says otherwise.
  static void setSourceTypeAvailableForTesting(SourceType source, bool available);

  explicit ImagePickerController(SourceType source = SourceType::PhotoLibrary) : source_(source) {}

  SourceType sourceType() const { return source_; }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& d) { delegate_ = d; }
  bool allowsMultipleSelection() const { return multiple_; }
  void setAllowsMultipleSelection(bool v) { multiple_ = v; }
  void setMaximumNumberOfSelection(int v) { maximum_ = v; }
  // With editing allowed, the person crops the one picture square; the picker keeps the crop (the
  // middle square of the picture, as the crop box first shows it) next to the original.
  bool allowsEditingForTesting() const { return editing_; }
  void setAllowsEditing(bool v) { editing_ = v; }
  // The cropped picture of the last pick; null without editing.
  const ImageRef& editedImage() const { return edited_; }
  // The middle square of a picture; null for none.
  static ImageRef squareCrop(const ImageRef& image);

  // The person's side. The camera answers with one picture; the library with up to the maximum.
  void finishPicking(const std::vector<ImageRef>& images);
  // How many pictures a person can choose at once: 1 on the camera or without multiple selection,
  // else the maximum; 0 for no limit.
  int mostPictures() const;
  void cancel();

 private:
  SourceType source_;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  bool multiple_ = false;
  bool editing_ = false;
  int maximum_ = 0;
  ImageRef edited_;
};

}  // namespace ui
