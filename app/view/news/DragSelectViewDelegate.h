#pragma once

#include "platform/ui/CollectionView.h"

// The screen that makes the view a dragged collection cell shows under the finger; the platform's
// collection cell asks it (`onDragSelectView`).
using DragSelectViewDelegate = ui::DragSelectViewDelegate;
