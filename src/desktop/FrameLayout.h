#pragma once

#include <vector>

#include "CanvasFit.h"
#include "LayoutReport.h"

namespace gloam {
class SceneObject;
}

namespace gloamrest::desktop {

// Where the last frame put what a click can land on, so that input goes to
// the widget drawn under the pointer.
struct FrameLayout {
  // A widget that takes the pointer (a control, or a panel that holds it off
  // what lies behind).
  struct Hit {
    Box box;
    Anchor anchor;
    const gloam::SceneObject* object = nullptr;
  };
  // A row of the open drop-down list.
  struct Row {
    Box box;
    int index = 0;
  };

  CanvasFit fit;
  std::vector<Hit> hits;  // drawing order: the last one that holds a point is on top
  std::vector<Row> rows;
  int rowCount = 0;      // rows the list has in all; `rows` shows a window of them
  int firstRow = 0;      // the first row shown, after clamping the scroll
  LayoutReport report;   // filled only while recording

  void Clear() {
    hits.clear();
    rows.clear();
    rowCount = 0;
    firstRow = 0;
    report.widgets.clear();
  }
  // The topmost widget under a window point, or null.
  const Hit* HitAt(float x, float y) const {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
      if (it->box.Contains(x, y)) return &*it;
    return nullptr;
  }
};

}  // namespace gloamrest::desktop
