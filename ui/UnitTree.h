// The folder selection dialog: the tree of mailboxes and folders and the
// Move, Copy and Cancel buttons. Its outcome is left in SelectMode and
// SelectedFolder for the command to read after the dialog has closed.
#pragma once

#include "folders/FolderRules.h"
#include "forms/Forms.h"

#include <memory>
#include <string>

// What a tree node carries: the host's display name and the absolute path
// of the folder's directory, ending in "\".
struct TFolderData {
  std::string DisplayName;
  std::string Path;

  TFolderData() { ++Alive; }
  ~TFolderData() { --Alive; }
  TFolderData(const TFolderData &) = delete;
  TFolderData &operator=(const TFolderData &) = delete;
  // Records in existence, for leak checks.
  static int Alive;
};

typedef forms::TreeView::Node TTreeNode;

class TFormSelect : public forms::Form {
public:
  TFormSelect();
  ~TFormSelect() override;

  forms::TreeView *TreeView1;
  forms::PushButton *ButtonMove;
  forms::PushButton *ButtonCopy;
  forms::PushButton *ButtonCancel;
  std::unique_ptr<forms::ImageList> ImageList1;

  void ButtonCancelClick();
  void ButtonMoveClick();
  void ButtonCopyClick();
  // Compares the nodes' paths (see CompareFolderPaths).
  static int TreeView1Compare(const TTreeNode *node1, const TTreeNode *node2, void *data);

  static TFolderData *Record(const TTreeNode *node) { return static_cast<TFolderData *>(node->Data); }

private:
  // Move or Copy (SelectMove, SelectCopy) on the selected node; nothing
  // without one.
  void Choose(int mode);
};

// The dialog's layout at 96 DPI: the form, and its controls' designed
// rectangles in its client area.
extern const forms::Form::Layout SelectLayout;
extern const forms::Rect TreeView1Bounds, ButtonMoveBounds, ButtonCopyBounds, ButtonCancelBounds;
extern const int TreeView1Indent;

// The dialog of the current run of the command; null between runs.
extern TFormSelect *FormSelect;
// 0 cancelled or closed, 1 move, 2 copy.
extern int SelectMode;
// Its three values.
const int SelectCancelled = 0;
const int SelectMove = 1;
const int SelectCopy = 2;
// The Path of the folder chosen (or preselected); kept across runs.
extern std::string SelectedFolder;

// The colour of the edge the node icons get on the current window colour,
// or CLR_NONE (see forms::ImageList).
COLORREF IconEdge();

// The eight node icons in index order: mailbox, folder, inbox, outbox,
// draft, sent, reminder, trash. Pixel rows, see forms::ImageList.
// As many as folders::ImageCount (checked where they are drawn).
extern const char *const *const FolderIcons[];
