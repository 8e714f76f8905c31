// A small form library over Win32: what the plug-in's two dialogs need and
// nothing more.
//
//   Form        a top-level window made hidden from a layout in pixels, shown
//               modally (other windows of the thread disabled, a nested
//               message loop with dialog keys: Tab, Enter on the focused or
//               default button, Esc on the cancel button, Alt+letter), closed
//               by setting a modal result, deleted by its owner (a window
//               destroyed from outside ends the showing as a cancel). Bounds can be read and set; a
//               minimum size clamps both the user's resizing and SetBounds;
//               anchors keep each control's distances to its anchored edges.
//   Control     a child window owned by its form: PushButton, CheckBox,
//               RadioGroup (two columns, no title, index -1/0/1), TreeView.
//   ImageList   an owned image list built from pixel rows.
//
// Layouts are designed at 96 pixels per inch. Each form takes the DPI of its
// window and scales positions, sizes, its minimum size, the font, the tree's
// indent and its images; a form moved to a monitor of another DPI
// (WM_DPICHANGED) lays itself out again. A client-sized form gets exactly its
// designed client area whatever the platform's window frame.
//
// Forms are windows of a private dialog class (DefDlgProc does focus and
// default-button handling). The class is registered on first use and
// unregistered with the last form, so an unload has nothing to undo.
#pragma once

#include "forms/Control.h"
#include "forms/Form.h"
#include "forms/Gdi.h"
#include "forms/Released.h"
#include "forms/Screen.h"
#include "forms/TreeView.h"
