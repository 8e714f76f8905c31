// The anchor rule: how a control follows its form's client area when that
// differs from the designed one.
#pragma once

#include "forms/Screen.h"

namespace forms {

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// `placed` (the control's designed rectangle at the form's DPI) in a client
// area `dx` wider and `dy` higher than designed: anchored to one side it
// keeps its distance to that side; to both it keeps both distances and
// stretches; anchored to neither side of a direction it stays where it was
// designed in it, as if anchored to the left or top.
Rect Anchored(const Rect &placed, unsigned anchors, int dx, int dy);

} // namespace forms
