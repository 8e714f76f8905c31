// A small form library over Win32: what the plug-in's two dialogs need and
// nothing more.
//
//   Form        a top-level window made hidden from a layout in pixels, shown
//               modally (other windows of the thread disabled, a nested
//               message loop with dialog keys: Tab, Enter on the focused or
//               default button, Esc on the cancel button, Alt+letter), closed
//               by setting a modal result, destroyed after Release() once the
//               posted request is delivered. Bounds can be read and set; a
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
// unregistered by Shutdown(), which the library calls when it is unloaded,
// after destroying every form still alive.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

struct Rect {
  int Left, Top, Width, Height;
  bool operator==(const Rect &o) const {
    return Left == o.Left && Top == o.Top && Width == o.Width && Height == o.Height;
  }
};

// Destroys every form that still exists (released ones whose request was
// never delivered included) and unregisters the window class.
void Shutdown();

// The thread that loaded the library (the host's user-interface thread). A
// form made on any other thread keeps the library mapped for the rest of the
// process: whichever thread unloads it cannot destroy that thread's windows.
void SetLoaderThread(DWORD threadId);

// The number of form objects alive, for leak checks.
int LiveForms();

// The module holding this code: the DLL, or a test program linking it.
HINSTANCE CodeModule();

// --- DPI and screens ----------------------------------------------------------

const int DesignDpi = 96;
// The DPI a window is shown at: GetDpiForWindow where the system has it
// (Windows 10 1607 on), else the screen's LOGPIXELSY.
int WindowDpi(HWND hwnd);
// A design value at `dpi`, rounded.
inline int ScaleToDpi(int value, int dpi) { return MulDiv(value, dpi, DesignDpi); }
// A design rectangle at `dpi`, edge by edge, so that controls that touch in
// the design still touch.
Rect ScaleRect(const Rect &design, int dpi);
// `r` when it lies at least partly on a monitor; else moved, at its size,
// into the work area of the nearest monitor.
Rect OntoAMonitor(const Rect &r);

class Form;

// Owning wrappers for GDI objects and image lists: not copyable.
class Font {
public:
  Font(const char *face, int height, BYTE charset);
  ~Font();
  Font(const Font &) = delete;
  Font &operator=(const Font &) = delete;
  HFONT Handle() const { return handle_; }

private:
  HFONT handle_;
};

class ImageList {
public:
  // Each image is 16 rows of 16 characters; each character names a colour
  // of the standard 16-colour palette (see Palette16) or '.' for
  // transparent. The images are `size` pixels square, each pixel taken from
  // the nearest row and column (crisp, never blurred).
  explicit ImageList(const std::vector<const char *const *> &images, int size = 16);
  ~ImageList();
  ImageList(const ImageList &) = delete;
  ImageList &operator=(const ImageList &) = delete;
  HIMAGELIST Handle() const { return handle_; }
  int Count() const;
  int Size() const { return size_; }
  // Builds the images again at another size; the handle changes.
  void Resize(int size);

  // The palette letters: 0 black, 1 maroon, 2 green, 3 olive, 4 navy,
  // 5 purple, 6 teal, 7 silver, 8 grey, 9 red, A lime, B yellow, C blue,
  // D fuchsia, E aqua, F white.
  static bool PaletteColour(char letter, COLORREF &colour);

private:
  static HIMAGELIST Build(const std::vector<const char *const *> &images, int size);
  std::vector<const char *const *> images_;
  int size_;
  HIMAGELIST handle_;
};

// --- Controls ------------------------------------------------------------------

class Control {
public:
  virtual ~Control() = default;
  Control(const Control &) = delete;
  Control &operator=(const Control &) = delete;

  HWND Handle() const { return handle_; }
  int Id() const { return id_; }
  // The position in the parent's client area, as it is now.
  Rect Bounds() const;

protected:
  Control(Form &owner, const char *className, const char *caption, DWORD style, DWORD exStyle,
          const Rect &bounds, unsigned anchors);
  virtual void OnCommand(int /*code*/) {}
  virtual bool OnNotify(NMHDR * /*hdr*/, LRESULT & /*result*/) { return false; }
  // Moves the control to `bounds` (client pixels at the form's DPI).
  virtual void Place(const Rect &bounds);
  // The form's DPI and font have changed.
  virtual void OnDpiChanged();
  Form &Owner() const { return owner_; }

private:
  friend class Form;
  Form &owner_;
  HWND handle_;
  int id_;
  Rect designed_;
  unsigned anchors_;
};

class PushButton : public Control {
public:
  enum Role { Normal, Default, Cancel };
  PushButton(Form &owner, const Rect &bounds, const char *caption, unsigned anchors, Role role);
  std::function<void()> OnClick;
  void Click(); // as if pressed

protected:
  void OnCommand(int code) override;
};

class CheckBox : public Control {
public:
  CheckBox(Form &owner, const Rect &bounds, const char *caption, bool checked);
  bool Checked() const;
  void SetChecked(bool checked);
};

// Two items side by side inside a frame without a title.
class RadioGroup : public Control {
public:
  RadioGroup(Form &owner, const Rect &bounds, const char *item0, const char *item1, int index);
  ~RadioGroup() override;
  // -1 when no item is selected, else 0 or 1.
  int ItemIndex() const;
  // Values below -1 become -1, values of 2 and more become 1.
  void SetItemIndex(int index);
  HWND Item(int i) const { return items_[i]; }

protected:
  void Place(const Rect &bounds) override;
  void OnDpiChanged() override;

private:
  HWND items_[2];
};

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

  TreeView(Form &owner, const Rect &bounds, unsigned anchors, int indent);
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

private:
  static int CALLBACK SortProc(LPARAM a, LPARAM b, LPARAM self);
  // Puts one node into the control after `after` (TVI_FIRST for the first).
  void Insert(Node *node, HTREEITEM after);
  // Puts the children of `parent` into the control, if not there yet.
  void InsertChildren(Node *parent);
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  Node *NextInFlatOrder(Node *node) const;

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

// --- Form ------------------------------------------------------------------------

class Form {
public:
  struct Layout {
    const char *Caption;
    Rect Bounds;     // outer position; outer size, or the client size when ClientSized
    bool ClientSized;
    DWORD Style;     // WS_ frame and box styles
    DWORD ExStyle;
    int MinWidth, MinHeight;
  };
  enum Position { Designed, ScreenCenter };

  explicit Form(const Layout &layout);
  virtual ~Form();
  Form(const Form &) = delete;
  Form &operator=(const Form &) = delete;

  HWND Handle() const { return handle_; }

  // The procedure of every form window.
  static LRESULT CALLBACK WindowProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Shows the form modally and returns its modal result once it is closed.
  int ShowModal();
  bool Modal() const { return modal_; }
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResultValue() const { return modalResult_; }
  // Ends the modal showing with mrCancel; the form stays in existence.
  void Close();
  // Asks for the form to be destroyed once the thread's message loop gets
  // to the request, after the caller has returned. The object is deleted
  // then; it must not be used after this call.
  void Release();

  void SetPosition(Position position) { position_ = position; }
  Position GetPosition() const { return position_; }

  // Outer bounds in screen pixels; for a minimised form the rectangle it
  // had when it was last neither minimised nor maximised.
  Rect GetBounds() const;
  // Width and height below the minimum size become the minimum.
  void SetBounds(const Rect &bounds);
  // Moves a form that lies on no monitor at all into the nearest monitor's
  // work area, at its size.
  void KeepOnAMonitor();

  int Dpi() const { return dpi_; }
  int Scale(int designValue) const { return ScaleToDpi(designValue, dpi_); }
  void SetLeft(int v) { Rect r = GetBounds(); r.Left = v; SetBounds(r); }
  void SetTop(int v) { Rect r = GetBounds(); r.Top = v; SetBounds(r); }
  void SetWidth(int v) { Rect r = GetBounds(); r.Width = v; SetBounds(r); }
  void SetHeight(int v) { Rect r = GetBounds(); r.Height = v; SetBounds(r); }

  HFONT FontHandle() const { return font_->Handle(); }

  // Creates a control on this form; the form owns it. Controls are created
  // in tab order.
  template <class T, class... Args> T *Add(Args &&...args) {
    std::unique_ptr<T> control(new T(*this, std::forward<Args>(args)...));
    T *raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  }

protected:
  // Every message passes here first; return true when handled.
  virtual bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);

private:
  friend class Control;
  friend class PushButton;
  friend void Shutdown();
  LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  // The designed client size at the form's DPI, or (not client-sized) the
  // client the designed outer size gave.
  SIZE DesignedClient() const;
  // Sizes the window so that its client area is the designed one.
  void FitClient();
  // Places every control: its designed bounds at the form's DPI, moved or
  // stretched by its anchors by as much as the client area differs from
  // the designed one.
  void LayOut();
  void ChangeDpi(int dpi, const RECT *suggested);
  void Center();
  bool PreTranslate(MSG &msg);

  class Showing;
  class ActivationReturn;
  HWND handle_ = nullptr;
  Layout layout_;
  int dpi_ = DesignDpi;
  std::unique_ptr<Font> font_;
  std::vector<std::unique_ptr<Control>> controls_;
  int nextId_ = 100;
  SIZE designedClient_ = {0, 0};
  RECT normal_ = {0, 0, 0, 0}; // the last bounds neither minimised nor maximised
  Position position_ = Designed;
  bool modal_ = false;
  int modalResult_ = mrNone;
  bool deleting_ = false;
  bool constructing_ = true; // a failed creation must not delete the object
  PushButton *defaultButton_ = nullptr;
  PushButton *cancelButton_ = nullptr;
};

} // namespace forms
