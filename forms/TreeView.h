// The tree view control of the form layer.
#pragma once

#include "forms/Control.h"
#include "forms/Gdi.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace forms {

// A tree view that keeps its own list of nodes, so that walking, counting and
// sorting need no message per node. The control holds only what can be seen:
// the top level, and the children of a node once it is first expanded (by the
// user, by TVM_EXPAND, or by Select). Its expand buttons come from the node
// list (I_CHILDRENCALLBACK). Each item is inserted after the sibling inserted
// before it, so that no insert walks its siblings.
class TreeView : public Control {
public:
  struct Node {
    HTREEITEM Item = nullptr; // null until the control holds it
    Node *Parent = nullptr;
    std::vector<Node *> Children;
    size_t IndexInParent = 0;
    void *Data = nullptr;
    std::string Caption;
    int Image = 0, SelectedImage = 0;
    bool ChildrenInserted = false;
  };
  // Negative when a sorts before b; the sort is stable.
  typedef int (*Compare)(const Node *a, const Node *b, void *context);

  // `accessibleName` (our own Shift-JIS text) is the control's window text:
  // never shown, it is what assistive technology names the tree by.
  TreeView(ControlParent &owner, const Rect &bounds, unsigned anchors, int indent, const char *accessibleName);
  ~TreeView() override;

  // The images follow the form's DPI: the list is resized when it changes.
  void SetImages(ImageList &images);
  void SetCompare(Compare compare, void *context) {
    compare_ = compare;
    compareContext_ = context;
  }

  // Appends a node at the end of the top level (parent null) or as the last
  // child of `parent`; the control gets it when its parent's children are
  // shown.
  Node *Add(Node *parent, const std::string &caption, int image, int selectedImage, void *data);
  // Sorts the direct children of `parent`, or the top level when null, with
  // the comparison; each node keeps its own subtree.
  void SortChildren(Node *parent);

  int Count() const { return static_cast<int>(all_.size()); }
  const std::vector<Node *> &TopLevel() const { return roots_; }
  // The node at a flat (depth-first pre-order) index. Ascending indices cost
  // one step each from the node returned before.
  Node *Item(int flatIndex);

  Node *Selected() const;
  // Selects the node, its ancestors' children put into the control first;
  // the control expands the ancestors and scrolls the node into view.
  void Select(Node *node);

  // Removes every node, with redrawing suspended (unless the caller has
  // suspended it already). Attached data is not freed.
  void Clear();
  void SetRedraw(bool on);

protected:
  bool OnNotify(NMHDR *hdr, LRESULT &result) override;
  void OnDpiChanged() override;
  // Placed anew (a resize, maximise, restore or DPI change): the selected
  // node is scrolled back into view.
  void Place(const Rect &bounds) override;

private:
  static int CALLBACK SortProc(LPARAM a, LPARAM b, LPARAM self);
  // Puts one node into the control after `after` (TVI_FIRST for the first).
  void Insert(Node *node, HTREEITEM after);
  // Puts the children of `parent` into the control, if not there yet.
  void InsertChildren(Node *parent);
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  Node *NextInFlatOrder(Node *node) const;
  // A key or character that the control would ignore while nothing is
  // selected selects where the user would expect to start; true when it
  // did (the message is then not passed on).
  bool FirstKey(WPARAM key);
  bool FirstCharacter(wchar_t typed);
  HTREEITEM Caret() const;

  std::vector<std::unique_ptr<Node>> all_;
  std::vector<Node *> roots_;
  Compare compare_ = nullptr;
  void *compareContext_ = nullptr;
  bool redraw_ = true;
  int indent_;
  ImageList *images_ = nullptr;
  WNDPROC controlProc_ = nullptr;
  bool gainingFocus_ = false;
  Node *cursor_ = nullptr;
  int cursorIndex_ = -1;
};

} // namespace forms
