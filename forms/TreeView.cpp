#include "forms/TreeView.h"

#include "text/Text.h"

#include <algorithm>
#include <stdexcept>

namespace forms {

TreeView::TreeView(ControlParent &owner, const Rect &bounds, unsigned anchors, int indent,
                   const char *accessibleName)
    : Control(owner, WC_TREEVIEWW, accessibleName,
              WS_TABSTOP | WS_GROUP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                  TVS_SHOWSELALWAYS,
              0, bounds, anchors),
      indent_(indent) {
  SendMessageW(Handle(), TVM_SETINDENT, owner.Scale(indent), 0);
  SetLastError(0);
  if (!SetWindowLongPtrW(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this)) && GetLastError() != 0)
    throw std::runtime_error("the tree view keeps no pointer");
  controlProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeView::SubclassProc)));
  if (!controlProc_)
    throw std::runtime_error("the tree view cannot be subclassed");
}

LRESULT CALLBACK TreeView::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TreeView *self = reinterpret_cast<TreeView *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_SETFOCUS) {
    // The control selects its first item when it gains the focus with
    // nothing selected; the dialog must open with nothing chosen, so that
    // Enter alone cannot move mail into the first mailbox.
    self->gainingFocus_ = true;
    LRESULT r = CallWindowProcW(self->controlProc_, hwnd, msg, wParam, lParam);
    self->gainingFocus_ = false;
    return r;
  }
  if (msg == WM_KEYDOWN && self->FirstKey(wParam))
    return 0;
  if (msg == WM_CHAR && self->FirstCharacter(static_cast<wchar_t>(wParam)))
    return 0;
  if (msg == WM_NCDESTROY) {
    WNDPROC original = self->controlProc_;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    return CallWindowProcW(original, hwnd, msg, wParam, lParam);
  }
  return CallWindowProcW(self->controlProc_, hwnd, msg, wParam, lParam);
}

TreeView::~TreeView() = default;

HTREEITEM TreeView::Caret() const {
  return reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
}

bool TreeView::FirstKey(WPARAM key) {
  // Gaining the focus selects nothing (see WM_SETFOCUS), and with nothing
  // selected the control may ignore every navigation key: the first one
  // selects, and from then on the control's own keys apply. Nothing lies
  // above the top, so Up and PgUp start there as Down does; End goes to
  // the last item shown.
  if (Caret() || (GetKeyState(VK_CONTROL) < 0) || (GetKeyState(VK_MENU) < 0))
    return false;
  UINT which;
  switch (key) {
  case VK_DOWN:
  case VK_UP:
  case VK_HOME:
  case VK_NEXT:
  case VK_PRIOR:
  case VK_RIGHT:
  case VK_SPACE:
    which = TVGN_FIRSTVISIBLE;
    break;
  case VK_END:
    which = TVGN_LASTVISIBLE;
    break;
  default:
    return false;
  }
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, which, 0));
  if (!item)
    return false;
  SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  return true;
}

bool TreeView::FirstCharacter(wchar_t typed) {
  // Typing with nothing selected starts the search for a caption at the
  // top, among the items shown (any character, as the control's own
  // search takes it); later characters are the control's.
  if (typed <= L' ' || Caret())
    return false;
  wchar_t wanted[2] = {typed, 0};
  CharUpperW(wanted);
  for (HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
       item = reinterpret_cast<HTREEITEM>(
           SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)))) {
    wchar_t first[2] = {0, 0};
    TVITEMW it = {};
    it.mask = TVIF_HANDLE | TVIF_TEXT;
    it.hItem = item;
    it.pszText = first;
    it.cchTextMax = 2;
    if (!SendMessageW(Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)))
      continue;
    CharUpperW(first);
    if (first[0] == wanted[0]) {
      SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      return true;
    }
  }
  return false;
}

void TreeView::Place(const Rect &bounds) {
  Control::Place(bounds);
  if (HTREEITEM selected = Caret())
    SendMessageW(Handle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(selected));
}

void TreeView::SetImages(ImageList &images) {
  images_ = &images;
  if (images.Size() != Owner().Scale(16))
    images.Resize(Owner().Scale(16));
  SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images.Handle()));
  // A new image list may reset the indent to the images' width.
  SendMessageW(Handle(), TVM_SETINDENT, Owner().Scale(indent_), 0);
}

void TreeView::OnDpiChanged() {
  Control::OnDpiChanged();
  if (images_) {
    // The control lets go of the old list before it is destroyed; the
    // indent is set again with the new one.
    SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    SetImages(*images_);
  } else {
    SendMessageW(Handle(), TVM_SETINDENT, Owner().Scale(indent_), 0);
  }
}

TreeView::Node *TreeView::Add(Node *parent, const std::string &caption, int image, int selectedImage,
                              void *data) {
  std::vector<Node *> &siblings = parent ? parent->Children : roots_;
  all_.push_back(std::make_unique<Node>());
  Node *node = all_.back().get();
  try {
    node->Parent = parent;
    node->Data = data;
    node->Caption = caption;
    node->Image = image;
    node->SelectedImage = selectedImage;
    node->IndexInParent = siblings.size();
    siblings.push_back(node);
  } catch (...) {
    all_.pop_back();
    throw;
  }
  cursor_ = nullptr;
  if (!parent || parent->ChildrenInserted) {
    try {
      Insert(node, siblings.size() > 1 ? siblings[siblings.size() - 2]->Item : TVI_FIRST);
    } catch (...) {
      siblings.pop_back();
      all_.pop_back();
      throw;
    }
  }
  return node;
}

void TreeView::Insert(Node *node, HTREEITEM after) {
  // Captions are host text, in the system's ANSI code page.
  const std::wstring caption = text::FromAnsi(node->Caption);
  TVINSERTSTRUCTW is = {};
  is.hParent = node->Parent ? node->Parent->Item : TVI_ROOT;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  is.item.pszText = const_cast<wchar_t *>(caption.c_str());
  is.item.iImage = node->Image;
  is.item.iSelectedImage = node->SelectedImage;
  is.item.cChildren = I_CHILDRENCALLBACK; // asked when drawn: the list knows
  is.item.lParam = reinterpret_cast<LPARAM>(node);
  node->Item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  if (!node->Item)
    throw std::runtime_error("the tree view refused an item");
}

void TreeView::InsertChildren(Node *parent) {
  if (parent->ChildrenInserted)
    return;
  // Into a control that may be visible: with its drawing suspended, or Wine
  // repaints after every item.
  const bool wasOn = redraw_;
  if (wasOn)
    SetRedraw(false);
  try {
    HTREEITEM after = TVI_FIRST;
    for (Node *child : parent->Children) {
      Insert(child, after);
      after = child->Item;
    }
    parent->ChildrenInserted = true;
  } catch (...) {
    if (wasOn)
      SetRedraw(true);
    throw;
  }
  if (wasOn)
    SetRedraw(true);
}

int CALLBACK TreeView::SortProc(LPARAM a, LPARAM b, LPARAM) {
  // The list is already in order; the control only follows it, so that
  // both agree even where the comparison calls two nodes equal.
  const Node *na = reinterpret_cast<const Node *>(a);
  const Node *nb = reinterpret_cast<const Node *>(b);
  return na->IndexInParent < nb->IndexInParent ? -1 : na->IndexInParent > nb->IndexInParent ? 1 : 0;
}

void TreeView::SortChildren(Node *parent) {
  std::vector<Node *> &children = parent ? parent->Children : roots_;
  if (children.size() < 2 || !compare_)
    return;
  auto less = [this](const Node *a, const Node *b) { return compare_(a, b, compareContext_) < 0; };
  if (std::is_sorted(children.begin(), children.end(), less))
    return; // nothing would move: spare the control a message
  std::stable_sort(children.begin(), children.end(), less);
  for (size_t i = 0; i < children.size(); ++i)
    children[i]->IndexInParent = i;
  // Children not in the control yet go in in this order when they do.
  if (!parent || parent->ChildrenInserted) {
    TVSORTCB sort = {};
    sort.hParent = parent ? parent->Item : TVI_ROOT;
    sort.lpfnCompare = &TreeView::SortProc;
    sort.lParam = reinterpret_cast<LPARAM>(this);
    SendMessageW(Handle(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
  }
  // Only positions inside the sorted subtree move; a walk that sorts each
  // node's children as it passes keeps its place.
  bool cursorInside = !parent;
  for (const Node *n = cursor_ ? cursor_->Parent : nullptr; n && !cursorInside; n = n->Parent)
    cursorInside = n == parent;
  if (cursorInside)
    cursor_ = nullptr;
}

TreeView::Node *TreeView::NextInFlatOrder(Node *node) const {
  if (!node->Children.empty())
    return node->Children.front();
  for (; node; node = node->Parent) {
    const std::vector<Node *> &siblings = node->Parent ? node->Parent->Children : roots_;
    if (node->IndexInParent + 1 < siblings.size())
      return siblings[node->IndexInParent + 1];
  }
  return nullptr;
}

TreeView::Node *TreeView::Item(int flatIndex) {
  if (flatIndex < 0 || flatIndex >= Count())
    return nullptr;
  if (!cursor_ || flatIndex < cursorIndex_) {
    cursor_ = roots_.front();
    cursorIndex_ = 0;
  }
  while (cursorIndex_ < flatIndex) {
    cursor_ = NextInFlatOrder(cursor_);
    ++cursorIndex_;
  }
  return cursor_;
}

TreeView::Node *TreeView::Selected() const {
  HTREEITEM item = Caret();
  if (!item)
    return nullptr;
  TVITEMW it = {};
  it.mask = TVIF_HANDLE | TVIF_PARAM;
  it.hItem = item;
  if (!SendMessageW(Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)))
    return nullptr;
  return reinterpret_cast<Node *>(it.lParam);
}

void TreeView::Select(Node *node) {
  std::vector<Node *> ancestors;
  for (Node *n = node ? node->Parent : nullptr; n; n = n->Parent)
    ancestors.push_back(n);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    InsertChildren(*it);
  SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->Item : nullptr));
}

void TreeView::SetRedraw(bool on) {
  redraw_ = on;
  SendMessageW(Handle(), WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on)
    RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TreeView::Clear() {
  const bool wasOn = redraw_;
  if (wasOn)
    SetRedraw(false);
  SendMessageW(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  roots_.clear();
  all_.clear();
  cursor_ = nullptr;
  if (wasOn)
    SetRedraw(true);
}

bool TreeView::OnNotify(NMHDR *hdr, LRESULT &result) {
  if (hdr->code == TVN_GETDISPINFOA || hdr->code == TVN_GETDISPINFOW) {
    // The A and W structures agree up to the fields read here.
    TVITEMA &item = reinterpret_cast<NMTVDISPINFOA *>(hdr)->item;
    if (item.mask & TVIF_CHILDREN) {
      const Node *node = reinterpret_cast<const Node *>(item.lParam);
      item.cChildren = node && !node->Children.empty() ? 1 : 0;
    }
    return true;
  }
  if (hdr->code == TVN_ITEMEXPANDINGA || hdr->code == TVN_ITEMEXPANDINGW) {
    const NMTREEVIEWA *nm = reinterpret_cast<const NMTREEVIEWA *>(hdr);
    if ((nm->action & TVE_EXPAND) && nm->itemNew.lParam)
      InsertChildren(reinterpret_cast<Node *>(nm->itemNew.lParam));
    result = FALSE;
    return true;
  }
  if (hdr->code == NM_CUSTOMDRAW) {
    // The selection stays visible without the focus: drawn in the
    // highlight colours, as with it. The control's own unfocused colours
    // (button face on the window colour) nearly vanish in the normal
    // scheme and vanish wholly in a high-contrast one.
    NMTVCUSTOMDRAW *cd = reinterpret_cast<NMTVCUSTOMDRAW *>(hdr);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
      result = CDRF_NOTIFYITEMDRAW;
      return true;
    }
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      if (reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec) == Caret() && GetFocus() != Handle()) {
        cd->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        cd->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
      }
      result = CDRF_DODEFAULT;
      return true;
    }
    return false;
  }
  if (hdr->code == TVN_SELCHANGINGA || hdr->code == TVN_SELCHANGINGW) {
    const NMTREEVIEWA *nm = reinterpret_cast<const NMTREEVIEWA *>(hdr);
    if (gainingFocus_ && !nm->itemOld.hItem) {
      result = TRUE; // refuse the automatic selection
      return true;
    }
  }
  return false;
}

} // namespace forms
