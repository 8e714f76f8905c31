#include "ui/UnitTree.h"

#include "folders/FolderRules.h"

int TFolderData::Alive = 0;

TFormSelect *FormSelect = nullptr;
int SelectMode = SelectCancelled;
std::string SelectedFolder;

// Laid out by its client area: the designed outer size, 393 x 301, is this
// client with the classic frame (4-pixel borders, a 19-pixel caption); a
// wider frame makes the window larger, never the client smaller.
const forms::Form::Layout SelectLayout = {
    "Parcelon",
    {192, 107, 385, 274},
    true,
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
    0,
    350,
    150,
};
const forms::Rect TreeView1Bounds = {8, 8, 369, 224};
const forms::Rect ButtonMoveBounds = {8, 240, 97, 30};
const forms::Rect ButtonCopyBounds = {120, 240, 97, 30};
const forms::Rect ButtonCancelBounds = {280, 240, 97, 30};
const int TreeView1Indent = 19;

COLORREF IconEdge() {
  // On a dark window colour (a high-contrast scheme) the icons' dark
  // outlines would vanish: they get an edge in the window's text colour,
  // which the scheme makes stand out from it. On a light one, none.
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const int brightness = (GetRValue(window) * 299 + GetGValue(window) * 587 + GetBValue(window) * 114) / 1000;
  return brightness < 96 ? GetSysColor(COLOR_WINDOWTEXT) : CLR_NONE;
}

TFormSelect::TFormSelect() : forms::Form(SelectLayout) {
  using namespace forms;
  // In tab order: tree, Move, Copy, Cancel.
  TreeView1 = Add<TreeView>(TreeView1Bounds, akLeft | akTop | akRight | akBottom, TreeView1Indent, "フォルダ");
  ButtonMove = Add<PushButton>(ButtonMoveBounds, "移動(&M)", akLeft | akBottom, PushButton::Default);
  ButtonCopy = Add<PushButton>(ButtonCopyBounds, "コピー(&C)", akLeft | akBottom, PushButton::Normal);
  ButtonCancel = Add<PushButton>(ButtonCancelBounds, "キャンセル", akRight | akBottom, PushButton::Cancel);
  ImageList1.reset(new ImageList({FolderIcons, FolderIcons + folders::ImageCount}, 16, IconEdge()));

  TreeView1->SetImages(*ImageList1);
  TreeView1->SetCompare(&TFormSelect::TreeView1Compare, this);
  ButtonMove->OnClick = [this] { ButtonMoveClick(); };
  ButtonCopy->OnClick = [this] { ButtonCopyClick(); };
  ButtonCancel->OnClick = [this] { ButtonCancelClick(); };
}

TFormSelect::~TFormSelect() {
  // The command frees the records itself; whatever a failed run left
  // behind goes with the dialog.
  for (int i = 0, n = TreeView1->Count(); i < n; ++i)
    delete Record(TreeView1->Item(i));
}

void TFormSelect::ButtonCancelClick() {
  SelectMode = SelectCancelled;
  Close();
}

void TFormSelect::ButtonMoveClick() { Choose(SelectMove); }

void TFormSelect::ButtonCopyClick() { Choose(SelectCopy); }

void TFormSelect::Choose(int mode) {
  TTreeNode *node = TreeView1->Selected();
  if (!node)
    return; // nothing chosen: the dialog stays open
  SelectedFolder = Record(node)->Path;
  SelectMode = mode;
  Close();
}

int TFormSelect::TreeView1Compare(const TTreeNode *node1, const TTreeNode *node2, void *) {
  return folders::CompareFolderPaths(Record(node1)->Path, Record(node2)->Path);
}
