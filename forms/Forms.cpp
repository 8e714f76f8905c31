#include "forms/Forms.h"

#include <algorithm>
#include <stdexcept>

namespace forms {
namespace {

const char FormClassName[] = "ParcelonForm";
const UINT WM_RELEASE_FORM = WM_APP + 0x51;

bool classRegistered = false;
std::vector<Form *> liveForms;
DWORD loaderThread = 0;
bool pinned = false;

// Keeps this library mapped until the process ends.
void PinLibrary() {
  if (pinned)
    return;
  HMODULE module = nullptr;
  pinned = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCSTR>(&PinLibrary), &module) != FALSE;
}

// GDI objects made while building an image: deleted on every path.
class Bitmap {
public:
  explicit Bitmap(HBITMAP handle) : handle_(handle) {
    if (!handle_)
      throw std::runtime_error("CreateBitmap failed");
  }
  ~Bitmap() { DeleteObject(handle_); }
  Bitmap(const Bitmap &) = delete;
  Bitmap &operator=(const Bitmap &) = delete;
  HBITMAP Handle() const { return handle_; }

private:
  HBITMAP handle_;
};

void EnsureClass() {
  if (classRegistered)
    return;
  // Only the tree view comes from the common controls (buttons are the
  // system's own); every version knows this flag, where version 5.8x
  // refuses the whole call for a flag of version 6.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TREEVIEW_CLASSES};
  if (!InitCommonControlsEx(&icc))
    throw std::runtime_error("InitCommonControlsEx failed");
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Form::WindowProcEntry;
  wc.cbWndExtra = DLGWINDOWEXTRA; // DefDlgProc keeps its state there
  wc.hInstance = CodeModule();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = FormClassName;
  if (!RegisterClassExA(&wc))
    throw std::runtime_error("RegisterClassEx failed");
  classRegistered = true;
}

} // namespace

HINSTANCE CodeModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&CodeModule), &module);
  return module;
}

void Shutdown() {
  // Only this thread can destroy its windows. A form of another thread
  // would run code of this library when its next message comes: keep the
  // library mapped for the life of the process rather than let that happen.
  std::vector<Form *> others;
  while (!liveForms.empty()) {
    Form *form = liveForms.back();
    if (form->Handle() && GetWindowThreadProcessId(form->Handle(), nullptr) != GetCurrentThreadId()) {
      liveForms.pop_back();
      others.push_back(form);
    } else {
      delete form; // the destructor takes it off the list
    }
  }
  if (!others.empty()) {
    liveForms = others;
    PinLibrary(); // normally done already when they were made
    return;       // the class stays registered for them
  }
  if (classRegistered) {
    UnregisterClassA(FormClassName, CodeModule());
    classRegistered = false;
  }
}

// --- DPI and screens -----------------------------------------------------------------

int WindowDpi(HWND hwnd) {
  typedef UINT(WINAPI * GetDpiForWindowFn)(HWND);
  static const GetDpiForWindowFn getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow"));
  if (getDpiForWindow && hwnd) {
    if (UINT dpi = getDpiForWindow(hwnd))
      return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen)
    ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : DesignDpi;
}

Rect ScaleRect(const Rect &design, int dpi) {
  const int left = ScaleToDpi(design.Left, dpi), top = ScaleToDpi(design.Top, dpi);
  return {left, top, ScaleToDpi(design.Left + design.Width, dpi) - left,
          ScaleToDpi(design.Top + design.Height, dpi) - top};
}

Rect OntoAMonitor(const Rect &r) {
  const RECT rect = {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height};
  if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL))
    return r;
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info))
    return r;
  const RECT &work = info.rcWork;
  // Inside the work area where it fits; its top-left corner stays visible
  // where it does not.
  Rect moved = r;
  moved.Left = std::max<int>(std::min<int>(r.Left, work.right - r.Width), work.left);
  moved.Top = std::max<int>(std::min<int>(r.Top, work.bottom - r.Height), work.top);
  return moved;
}

int LiveForms() { return static_cast<int>(liveForms.size()); }

void SetLoaderThread(DWORD threadId) { loaderThread = threadId; }

// --- Font and image list -----------------------------------------------------------

Font::Font(const char *face, int height, BYTE charset)
    : handle_(CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face)) {
  if (!handle_)
    throw std::runtime_error("CreateFont failed");
}

Font::~Font() { DeleteObject(handle_); }

bool ImageList::PaletteColour(char letter, COLORREF &colour) {
  static const COLORREF palette[16] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  int index = letter >= '0' && letter <= '9'   ? letter - '0'
              : letter >= 'A' && letter <= 'F' ? letter - 'A' + 10
                                               : -1;
  if (index < 0)
    return false;
  colour = palette[index];
  return true;
}

ImageList::ImageList(const std::vector<const char *const *> &images, int size)
    : images_(images), size_(size), handle_(Build(images, size)) {}

void ImageList::Resize(int size) {
  HIMAGELIST rebuilt = Build(images_, size);
  ImageList_Destroy(handle_);
  handle_ = rebuilt;
  size_ = size;
}

HIMAGELIST ImageList::Build(const std::vector<const char *const *> &images, int size) {
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, static_cast<int>(images.size()), 0);
  if (!list)
    throw std::runtime_error("ImageList_Create failed");
  try {
    // Mask rows are padded to whole words; set bits are transparent, the
    // most significant bit of each byte leftmost.
    const int maskStride = (size + 15) / 16 * 2;
    std::vector<BYTE> mask(static_cast<size_t>(maskStride) * size);
    for (const char *const *rows : images) {
      // Colour as a 32-bit top-down DIB.
      BITMAPINFO bi = {};
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = size;
      bi.bmiHeader.biHeight = -size;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
      void *bits = nullptr;
      Bitmap colour(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
      std::fill(mask.begin(), mask.end(), 0);
      DWORD *pixels = static_cast<DWORD *>(bits);
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          // The nearest of the 16 x 16 design pixels.
          const char letter = rows[y * 16 / size][x * 16 / size];
          COLORREF c = 0;
          DWORD &pixel = pixels[y * size + x];
          if (PaletteColour(letter, c)) {
            pixel = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
          } else {
            pixel = 0;
            mask[static_cast<size_t>(y) * maskStride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
          }
        }
      }
      Bitmap maskBitmap(CreateBitmap(size, size, 1, 1, mask.data()));
      if (ImageList_Add(list, colour.Handle(), maskBitmap.Handle()) < 0)
        throw std::runtime_error("ImageList_Add failed");
    }
  } catch (...) {
    ImageList_Destroy(list);
    throw;
  }
  return list;
}

ImageList::~ImageList() { ImageList_Destroy(handle_); }

int ImageList::Count() const { return ImageList_GetImageCount(handle_); }

// --- Controls ------------------------------------------------------------------------

Control::Control(Form &owner, const char *className, const char *caption, DWORD style, DWORD exStyle,
                 const Rect &bounds, unsigned anchors)
    : owner_(owner), handle_(nullptr), id_(owner.nextId_++), designed_(bounds), anchors_(anchors) {
  const Rect r = ScaleRect(bounds, owner.Dpi());
  handle_ = CreateWindowExA(exStyle, className, caption, WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width,
                            r.Height, owner.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                            CodeModule(), nullptr);
  if (!handle_)
    throw std::runtime_error("CreateWindowEx failed for a control");
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(owner.FontHandle()), FALSE);
}

void Control::Place(const Rect &bounds) {
  SetWindowPos(handle_, nullptr, bounds.Left, bounds.Top, std::max(bounds.Width, 0), std::max(bounds.Height, 0),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::OnDpiChanged() {
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(owner_.FontHandle()), TRUE);
}

Rect Control::Bounds() const {
  RECT r;
  GetWindowRect(handle_, &r);
  MapWindowPoints(nullptr, owner_.Handle(), reinterpret_cast<POINT *>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

PushButton::PushButton(Form &owner, const Rect &bounds, const char *caption, unsigned anchors, Role role)
    : Control(owner, "BUTTON", caption,
              WS_TABSTOP | WS_GROUP | (role == Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, bounds,
              anchors) {
  if (role == Default) {
    owner.defaultButton_ = this;
    SendMessageA(owner.Handle(), DM_SETDEFID, Id(), 0);
  } else if (role == Cancel) {
    owner.cancelButton_ = this;
  }
}

void PushButton::Click() {
  if (OnClick)
    OnClick();
}

void PushButton::OnCommand(int code) {
  if (code == BN_CLICKED)
    Click();
}

CheckBox::CheckBox(Form &owner, const Rect &bounds, const char *caption, bool checked)
    : Control(owner, "BUTTON", caption, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, bounds, akLeft | akTop) {
  SetChecked(checked);
}

bool CheckBox::Checked() const { return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
  SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

RadioGroup::RadioGroup(Form &owner, const Rect &bounds, const char *item0, const char *item1, int index)
    : Control(owner, "BUTTON", "", WS_GROUP | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, bounds, akLeft | akTop), items_{} {
  const char *captions[2] = {item0, item1};
  for (int i = 0; i < 2; ++i) {
    items_[i] = CreateWindowExA(0, "BUTTON", captions[i],
                                WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                                0, 0, 0, 0, owner.Handle(), nullptr, CodeModule(), nullptr);
    if (!items_[i])
      throw std::runtime_error("CreateWindowEx failed for a radio button");
    SendMessageA(items_[i], WM_SETFONT, reinterpret_cast<WPARAM>(owner.FontHandle()), FALSE);
  }
  Place(ScaleRect(bounds, owner.Dpi()));
  // The frame goes below its items, so that painting it cannot cover them;
  // it takes no focus, so the tab order is unchanged.
  SetWindowPos(Handle(), items_[1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetItemIndex(index);
}

RadioGroup::~RadioGroup() = default;

void RadioGroup::Place(const Rect &bounds) {
  Control::Place(bounds);
  // Two columns inside the frame, below the (empty) title line; the design's
  // margins at the form's DPI.
  const Form &form = Owner();
  const int columnWidth = (bounds.Width - form.Scale(10)) / 2;
  for (int i = 0; i < 2; ++i)
    SetWindowPos(items_[i], nullptr, bounds.Left + form.Scale(8) + i * columnWidth, bounds.Top + form.Scale(14),
                 std::max(columnWidth - form.Scale(8), 0), std::max(bounds.Height - form.Scale(20), 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void RadioGroup::OnDpiChanged() {
  Control::OnDpiChanged();
  for (HWND item : items_)
    SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(Owner().FontHandle()), TRUE);
}

int RadioGroup::ItemIndex() const {
  for (int i = 0; i < 2; ++i)
    if (SendMessageA(items_[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
      return i;
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  index = std::min(std::max(index, -1), 1);
  for (int i = 0; i < 2; ++i)
    SendMessageA(items_[i], BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
}

// --- Tree view ---------------------------------------------------------------------------

TreeView::TreeView(Form &owner, const Rect &bounds, unsigned anchors, int indent)
    : Control(owner, WC_TREEVIEWA, "",
              WS_TABSTOP | WS_GROUP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                  TVS_SHOWSELALWAYS,
              0, bounds, anchors),
      indent_(indent) {
  SendMessageA(Handle(), TVM_SETINDENT, owner.Scale(indent), 0);
  SetWindowLongPtrA(Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  controlProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeView::SubclassProc)));
}

LRESULT CALLBACK TreeView::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TreeView *self = reinterpret_cast<TreeView *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (msg == WM_SETFOCUS) {
    // The control selects its first item when it gains the focus with
    // nothing selected; the dialog must open with nothing chosen, so that
    // Enter alone cannot move mail into the first mailbox.
    self->gainingFocus_ = true;
    LRESULT r = CallWindowProcA(self->controlProc_, hwnd, msg, wParam, lParam);
    self->gainingFocus_ = false;
    return r;
  }
  if (msg == WM_NCDESTROY) {
    WNDPROC original = self->controlProc_;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    return CallWindowProcA(original, hwnd, msg, wParam, lParam);
  }
  return CallWindowProcA(self->controlProc_, hwnd, msg, wParam, lParam);
}

TreeView::~TreeView() = default;

void TreeView::SetImages(ImageList &images) {
  images_ = &images;
  if (images.Size() != Owner().Scale(16))
    images.Resize(Owner().Scale(16));
  SendMessageA(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images.Handle()));
  // A new image list may reset the indent to the images' width.
  SendMessageA(Handle(), TVM_SETINDENT, Owner().Scale(indent_), 0);
}

void TreeView::OnDpiChanged() {
  Control::OnDpiChanged();
  if (images_) {
    // The control lets go of the old list before it is destroyed; the
    // indent is set again with the new one.
    SendMessageA(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    SetImages(*images_);
  } else {
    SendMessageA(Handle(), TVM_SETINDENT, Owner().Scale(indent_), 0);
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
  TVINSERTSTRUCTA is = {};
  is.hParent = node->Parent ? node->Parent->Item : TVI_ROOT;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  is.item.pszText = const_cast<char *>(node->Caption.c_str());
  is.item.iImage = node->Image;
  is.item.iSelectedImage = node->SelectedImage;
  is.item.cChildren = I_CHILDRENCALLBACK; // asked when drawn: the list knows
  is.item.lParam = reinterpret_cast<LPARAM>(node);
  node->Item = reinterpret_cast<HTREEITEM>(SendMessageA(Handle(), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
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
    SendMessageA(Handle(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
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
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!item)
    return nullptr;
  TVITEMA it = {};
  it.mask = TVIF_HANDLE | TVIF_PARAM;
  it.hItem = item;
  if (!SendMessageA(Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)))
    return nullptr;
  return reinterpret_cast<Node *>(it.lParam);
}

void TreeView::Select(Node *node) {
  std::vector<Node *> ancestors;
  for (Node *n = node ? node->Parent : nullptr; n; n = n->Parent)
    ancestors.push_back(n);
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    InsertChildren(*it);
  SendMessageA(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->Item : nullptr));
}

void TreeView::SetRedraw(bool on) {
  redraw_ = on;
  SendMessageA(Handle(), WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on)
    RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TreeView::Clear() {
  const bool wasOn = redraw_;
  if (wasOn)
    SetRedraw(false);
  SendMessageA(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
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
  if (hdr->code == TVN_SELCHANGINGA || hdr->code == TVN_SELCHANGINGW) {
    const NMTREEVIEWA *nm = reinterpret_cast<const NMTREEVIEWA *>(hdr);
    if (gainingFocus_ && !nm->itemOld.hItem) {
      result = TRUE; // refuse the automatic selection
      return true;
    }
  }
  return false;
}

// --- Form ----------------------------------------------------------------------------------

namespace {

const char FontFace[] = "ＭＳ Ｐゴシック";
const int FontHeight = -12; // a character height of 12 pixels at 96 DPI

} // namespace

Form::Form(const Layout &layout) : layout_(layout) {
  EnsureClass();
  if (loaderThread && GetCurrentThreadId() != loaderThread)
    PinLibrary();
  // Made at the design's size first: its DPI is known once it exists.
  liveForms.push_back(this);
  handle_ = CreateWindowExA(layout.ExStyle | WS_EX_CONTROLPARENT, FormClassName, layout.Caption, layout.Style,
                            layout.Bounds.Left, layout.Bounds.Top, layout.Bounds.Width, layout.Bounds.Height,
                            nullptr, nullptr, CodeModule(), this);
  if (!handle_) {
    liveForms.pop_back();
    throw std::runtime_error("CreateWindowEx failed for a form");
  }
  // A constructor that throws runs no destructor: a failure from here on
  // must take the window and the list entry away itself.
  try {
    dpi_ = WindowDpi(handle_);
    font_.reset(new Font(FontFace, Scale(FontHeight), SHIFTJIS_CHARSET));
    FitClient();
  } catch (...) {
    constructing_ = false;
    deleting_ = true;
    DestroyWindow(handle_);
    liveForms.erase(std::remove(liveForms.begin(), liveForms.end(), this), liveForms.end());
    throw;
  }
  constructing_ = false;
}

SIZE Form::DesignedClient() const {
  if (layout_.ClientSized)
    return {Scale(layout_.Bounds.Width), Scale(layout_.Bounds.Height)};
  return designedClient_;
}

void Form::FitClient() {
  RECT outer;
  if (layout_.ClientSized) {
    const SIZE client = DesignedClient();
    // The frame the platform adds at this DPI (caption, borders, the
    // invisible resizing borders of current Windows), then measured: what
    // the window really gets is what counts.
    outer = {0, 0, client.cx, client.cy};
    typedef BOOL(WINAPI * AdjustForDpiFn)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const AdjustForDpiFn adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi"));
    if (!adjustForDpi || !adjustForDpi(&outer, layout_.Style, FALSE, layout_.ExStyle, static_cast<UINT>(dpi_)))
      AdjustWindowRectEx(&outer, layout_.Style, FALSE, layout_.ExStyle);
    for (int attempt = 0; attempt < 2; ++attempt) {
      SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      RECT got;
      GetClientRect(handle_, &got);
      const int dx = client.cx - got.right, dy = client.cy - got.bottom;
      if (dx == 0 && dy == 0)
        break;
      outer.right += dx;
      outer.bottom += dy;
    }
    designedClient_ = client;
  } else {
    const Rect r = ScaleRect(layout_.Bounds, dpi_);
    SetWindowPos(handle_, nullptr, 0, 0, r.Width, r.Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT got;
    GetClientRect(handle_, &got);
    designedClient_ = {got.right, got.bottom};
  }
}

void Form::ChangeDpi(int dpi, const RECT *suggested) {
  if (dpi <= 0)
    return;
  // The font first: controls take the new one before the old one goes.
  std::unique_ptr<Font> font(new Font(FontFace, ScaleToDpi(FontHeight, dpi), SHIFTJIS_CHARSET));
  const int oldDpi = dpi_;
  dpi_ = dpi;
  font_.swap(font);
  for (auto &c : controls_)
    c->OnDpiChanged();
  if (layout_.ClientSized)
    designedClient_ = DesignedClient();
  else
    designedClient_ = {MulDiv(designedClient_.cx, dpi, oldDpi), MulDiv(designedClient_.cy, dpi, oldDpi)};
  if (suggested)
    SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
}

Form::~Form() {
  deleting_ = true;
  if (handle_)
    DestroyWindow(handle_); // children go with it
  liveForms.erase(std::remove(liveForms.begin(), liveForms.end(), this), liveForms.end());
}

LRESULT CALLBACK Form::WindowProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // No exception may unwind into the system's frames: it would end the
  // host's process.
  try {
    if (msg == WM_NCCREATE) {
      Form *form = static_cast<Form *>(reinterpret_cast<CREATESTRUCTA *>(lParam)->lpCreateParams);
      form->handle_ = hwnd;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    Form *form = reinterpret_cast<Form *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!form)
      return DefDlgProcA(hwnd, msg, wParam, lParam);
    return form->Dispatch(msg, wParam, lParam);
  } catch (...) {
    return DefDlgProcA(hwnd, msg, wParam, lParam);
  }
}

LRESULT Form::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCDESTROY) {
    LRESULT r = DefDlgProcA(handle_, msg, wParam, lParam);
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
    if (!deleting_ && !constructing_)
      delete this; // a released form ends here
    return r;
  }
  if (!deleting_) {
    LRESULT result = 0;
    if (HandleMessage(msg, wParam, lParam, result))
      return result;
  }
  return DefDlgProcA(handle_, msg, wParam, lParam);
}

bool Form::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  switch (msg) {
  case WM_COMMAND: {
    HWND from = reinterpret_cast<HWND>(lParam);
    int id = LOWORD(wParam);
    for (auto &c : controls_) {
      if (c->Handle() == from || (from == nullptr && c->Id() == id)) {
        c->OnCommand(HIWORD(wParam));
        return true;
      }
    }
    // The dialog keys: Esc gives IDCANCEL, Enter without a default IDOK.
    if (!from && id == IDCANCEL) {
      if (cancelButton_)
        cancelButton_->Click();
      return true;
    }
    if (!from && id == IDOK) {
      if (defaultButton_)
        defaultButton_->Click();
      return true;
    }
    return false;
  }
  case WM_NOTIFY: {
    NMHDR *hdr = reinterpret_cast<NMHDR *>(lParam);
    for (auto &c : controls_)
      if (c->Handle() == hdr->hwndFrom)
        return c->OnNotify(hdr, result);
    return false;
  }
  case WM_CLOSE:
    Close(); // never through the cancel button
    return true;
  case WM_SIZE:
    if (wParam != SIZE_MINIMIZED)
      LayOut();
    return false;
  case WM_WINDOWPOSCHANGED:
    // Remembered in screen coordinates: a minimised window's own restored
    // rectangle is in workspace coordinates, off by a taskbar at the top or
    // left.
    if (!IsIconic(handle_) && !IsZoomed(handle_))
      GetWindowRect(handle_, &normal_);
    return false; // the default handling sends WM_SIZE and WM_MOVE
  case WM_GETMINMAXINFO: {
    MINMAXINFO *mmi = reinterpret_cast<MINMAXINFO *>(lParam);
    mmi->ptMinTrackSize.x = std::max<LONG>(mmi->ptMinTrackSize.x, Scale(layout_.MinWidth));
    mmi->ptMinTrackSize.y = std::max<LONG>(mmi->ptMinTrackSize.y, Scale(layout_.MinHeight));
    return true;
  }
  case WM_DPICHANGED:
    ChangeDpi(LOWORD(wParam), reinterpret_cast<const RECT *>(lParam));
    result = 0;
    return true;
  case WM_GETFONT:
    result = reinterpret_cast<LRESULT>(font_ ? font_->Handle() : nullptr);
    return true;
  case WM_RELEASE_FORM:
    DestroyWindow(handle_);
    return true;
  default:
    return false;
  }
}

void Form::LayOut() {
  RECT client;
  GetClientRect(handle_, &client);
  const int dx = client.right - designedClient_.cx;
  const int dy = client.bottom - designedClient_.cy;
  for (auto &c : controls_) {
    Rect r = ScaleRect(c->designed_, dpi_);
    const unsigned a = c->anchors_;
    if (a & akRight) {
      if (a & akLeft)
        r.Width += dx;
      else
        r.Left += dx;
    }
    if (a & akBottom) {
      if (a & akTop)
        r.Height += dy;
      else
        r.Top += dy;
    }
    c->Place(r);
  }
}

Rect Form::GetBounds() const {
  RECT r = normal_;
  if (!IsIconic(handle_))
    GetWindowRect(handle_, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Form::SetBounds(const Rect &bounds) {
  SetWindowPos(handle_, nullptr, bounds.Left, bounds.Top, std::max(bounds.Width, Scale(layout_.MinWidth)),
               std::max(bounds.Height, Scale(layout_.MinHeight)), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::KeepOnAMonitor() {
  const Rect r = GetBounds();
  const Rect moved = OntoAMonitor(r);
  if (!(moved == r))
    SetBounds(moved);
}

void Form::Center() {
  Rect r = GetBounds();
  int left = std::max((GetSystemMetrics(SM_CXSCREEN) - r.Width) / 2, 0);
  int top = std::max((GetSystemMetrics(SM_CYSCREEN) - r.Height) / 2, 0);
  SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Close() {
  if (modal_)
    modalResult_ = mrCancel;
  else
    ShowWindow(handle_, SW_HIDE);
}

void Form::Release() { PostMessageA(handle_, WM_RELEASE_FORM, 0, 0); }

bool Form::PreTranslate(MSG &msg) {
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) &&
      (msg.hwnd == handle_ || IsChild(handle_, msg.hwnd))) {
    // Enter and Esc are ours, and only without Shift, Ctrl or Alt.
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
      return false;
    if (msg.wParam == VK_ESCAPE) {
      if (cancelButton_)
        cancelButton_->Click();
      return true;
    }
    // The focused push button, or else the default button.
    PushButton *target = defaultButton_;
    for (auto &c : controls_)
      if (c->Handle() == GetFocus())
        if (PushButton *b = dynamic_cast<PushButton *>(c.get()))
          target = b;
    if (target)
      target->Click();
    return true;
  }
  // Tab order, arrow keys in radio groups and Alt+letter accelerators.
  return IsDialogMessageA(handle_, &msg) != FALSE;
}

namespace {

// The thread's other visible, enabled top-level windows, disabled while a
// form is shown modally and enabled again however the showing ends.
class DisabledWindows {
public:
  explicit DisabledWindows(HWND except) : except_(except) {
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
    for (HWND h : windows_)
      EnableWindow(h, FALSE);
  }
  ~DisabledWindows() {
    for (HWND h : windows_)
      if (IsWindow(h))
        EnableWindow(h, TRUE);
  }
  DisabledWindows(const DisabledWindows &) = delete;
  DisabledWindows &operator=(const DisabledWindows &) = delete;

private:
  static BOOL CALLBACK Collect(HWND hwnd, LPARAM param) {
    DisabledWindows *self = reinterpret_cast<DisabledWindows *>(param);
    if (hwnd == self->except_ || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
      return TRUE;
    try {
      self->windows_.push_back(hwnd);
      return TRUE;
    } catch (...) {
      return FALSE; // out of memory: disable the ones found so far
    }
  }
  HWND except_;
  std::vector<HWND> windows_;
};

} // namespace

// Gives the activation back to the window that had it before the form was
// shown (the host's), if it still exists: a form without an owner that hides
// leaves the system to pick any window, maybe another program's.
class Form::ActivationReturn {
public:
  explicit ActivationReturn(HWND form) : form_(form), previous_(GetActiveWindow()) {}
  ~ActivationReturn() {
    if (previous_ && previous_ != form_ && IsWindow(previous_) && IsWindowEnabled(previous_))
      SetForegroundWindow(previous_);
  }
  ActivationReturn(const ActivationReturn &) = delete;
  ActivationReturn &operator=(const ActivationReturn &) = delete;

private:
  HWND form_;
  HWND previous_;
};

// Marks a form as shown modally for as long as it lives; hides it again at
// the end.
class Form::Showing {
public:
  explicit Showing(Form &form) : form_(form) { form_.modal_ = true; }
  ~Showing() {
    form_.modal_ = false;
    if (form_.handle_)
      ShowWindow(form_.handle_, SW_HIDE);
  }
  Showing(const Showing &) = delete;
  Showing &operator=(const Showing &) = delete;

private:
  Form &form_;
};

int Form::ShowModal() {
  if (modal_)
    throw std::logic_error("the form is already shown modally");
  if (position_ == ScreenCenter)
    Center();
  modalResult_ = mrNone;
  // However the showing ends, an exception from a handler included, the
  // other windows are enabled again, the window active before is activated
  // again, and the form is hidden (in that order, so that hiding it leaves
  // the activation where it is).
  Showing showing(*this);
  ActivationReturn back(handle_);
  DisabledWindows others(handle_);
  ShowWindow(handle_, SW_SHOWNORMAL);
  SetForegroundWindow(handle_);
  // Focus on the first control in tab order.
  if (HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE))
    SendMessageA(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);

  MSG msg;
  while (modalResult_ == mrNone) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam)); // leave WM_QUIT to the host's loop
      modalResult_ = mrCancel;
      break;
    }
    if (got < 0) {
      modalResult_ = mrCancel;
      break;
    }
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return modalResult_;
}

} // namespace forms
