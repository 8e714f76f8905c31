/*
 * Moves or stretches a designed rectangle by the client's growth: with akLeft|akRight and dx 40,
 * the width grows by 40.
 */
#include "forms/Anchors.h"

namespace forms {

Rect Anchored(const Rect &placed, unsigned anchors, int dx, int dy) {
  Rect r = placed;
  if (anchors & akRight) {
    if (anchors & akLeft)
      r.Width += dx;
    else
      r.Left += dx;
  }
  if (anchors & akBottom) {
    if (anchors & akTop)
      r.Height += dy;
    else
      r.Top += dy;
  }
  return r;
}

} // namespace forms
