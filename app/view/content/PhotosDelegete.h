#pragma once

class PhotoView;

// Told by a picture page of a single tap on its picture.
class PhotosDelegete {
 public:
  virtual ~PhotosDelegete() = default;
  virtual void hiddenOrShow(PhotoView* sender) {}
};
