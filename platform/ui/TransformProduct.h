#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

// a, then b: the product of two layer transforms (row vectors, as the layer's transforms are
// written). Apart from Geometry.h, which nearly every file includes, as only layers and the few
// views that compose their own transforms need it.
inline Transform3D concat(const Transform3D& a, const Transform3D& b) {
  Transform3D out;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      out.m[i][j] = sum;
    }
  return out;
}

}  // namespace ui
