// What a user sees on a system whose ANSI code page is not Japanese, and
// names that the code page cannot hold.
//
// The library keeps its own texts as Shift-JIS bytes and the host speaks the
// system's ANSI code page; what reaches the screen is read here with the
// wide functions (what the user sees) and compared, as UTF-16, with what
// was meant. These tests run in the test prefix (code page 932) and,
// through tests/desktop/run-in-prefix.sh, in prefixes running with code
// pages 1252, 936 and 65001; PARCELON_EXPECT_ACP says which one the prefix
// is meant to give, so that a prefix that did not take it fails.
#include "tests/e2e/CommandFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// --- Reading windows as the user sees them ------------------------------------------

std::wstring TextOf(HWND hwnd) {
  wchar_t buffer[512] = L"";
  GetWindowTextW(hwnd, buffer, 512);
  return buffer;
}

// A visible form of the plug-in (its own window class) with this caption.
HWND FindForm(const std::wstring &caption) {
  for (HWND w : ThreadWindows()) {
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) == "ParcelonForm" && TextOf(w) == caption)
      return w;
  }
  return nullptr;
}

// Every child's text, in z-order (radio items and frames included).
std::vector<std::wstring> ChildTexts(HWND parent) {
  std::vector<std::wstring> texts;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    texts.push_back(TextOf(c));
  return texts;
}

HWND ChildWithText(HWND parent, const std::wstring &text) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (TextOf(c) == text)
      return c;
  return nullptr;
}

std::wstring FontFaceOf(HWND control) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW lf = {};
  if (!font || !GetObjectW(font, sizeof lf, &lf))
    return L"";
  return lf.lfFaceName;
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
  wchar_t buffer[256] = L"";
  TVITEMW it = {};
  it.mask = TVIF_HANDLE | TVIF_TEXT;
  it.hItem = item;
  it.pszText = buffer;
  it.cchTextMax = 256;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return buffer;
}

// The captions of a top-level item's children, expanding it first.
std::vector<std::wstring> ChildCaptions(HWND tree, HTREEITEM parent) {
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
  std::vector<std::wstring> captions;
  for (HTREEITEM i = TreeView_GetChild(tree, parent); i; i = TreeView_GetNextSibling(tree, i))
    captions.push_back(ItemText(tree, i));
  return captions;
}

HTREEITEM ItemWithText(HWND tree, HTREEITEM parent, const std::wstring &text) {
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
  for (HTREEITEM i = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); i;
       i = TreeView_GetNextSibling(tree, i))
    if (ItemText(tree, i) == text)
      return i;
  return nullptr;
}

HWND TreeOf(HWND dialog) { return FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr); }

// Host text: wide text in the system's ANSI code page.
std::string Ansi(const std::wstring &wide) {
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? n - 1 : 0, '\0');
  if (n > 1)
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &bytes[0], n, nullptr, nullptr);
  return bytes;
}
std::wstring Wide(const std::string &ansi) {
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1)
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], n);
  return wide;
}

// Names with characters of the code page in force beyond ASCII, as a host
// on such a system would give them.
std::wstring LocalName() {
  switch (GetACP()) {
  case 932: return L"受信箱の表示";       // 表 has the trail byte 0x5C
  case 936: return L"中文邮件夹";
  case 65001: return L"Café 中文 Ωμ";
  default: return L"Café Ñandú";           // 1252 and the other Western pages
  }
}

void SavePicture(const std::string &name) {
  if (const char *page = getenv("PARCELON_CODEPAGE")) {
    const std::string dir = ProgramDir() + "screenshots\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    SaveScreenshot(dir + name + "-" + page + ".bmp");
  }
}

class CodePageTest : public CommandFixture {
protected:
  void SetUp() override {
    CommandFixture::SetUp();
    if (const char *acp = getenv("PARCELON_EXPECT_ACP")) {
      ASSERT_EQ(static_cast<UINT>(atoi(acp)), GetACP()) << "the prefix did not give the code page it was made for";
    }
  }
};

} // namespace

TEST_F(CodePageTest, TheFolderDialogShowsItsOwnTextsAndTheHostsNamesAsMeant) {
  const std::wstring local = LocalName();
  // box2's display name and box1\sub's are in the system's code page.
  fakehost::Host().DisplayName = [local](const std::string &id) -> const char * {
    static std::deque<std::string> kept;
    if (id == "box2.mb\\")
      kept.push_back("[" + Ansi(local) + "] ");
    else if (id == "box1.mb\\sub\\")
      kept.push_back("[box1]/" + Ansi(local));
    else if (std::count(id.begin(), id.end(), '\\') == 1)
      kept.push_back("[" + id.substr(0, id.find(".mb")) + "] ");
    else
      return fakehost::DefaultDisplayName(id);
    return kept.back().c_str();
  };
  std::wstring caption, face;
  std::vector<std::wstring> texts, roots, box1Children;
  RunCommand([&](HWND dialog) {
    caption = TextOf(dialog);
    for (const std::wstring &t : ChildTexts(dialog))
      if (!t.empty())
        texts.push_back(t);
    face = FontFaceOf(FindWindowExW(dialog, nullptr, L"Button", nullptr));
    HWND tree = TreeOf(dialog);
    for (HTREEITEM i = TreeView_GetRoot(tree); i; i = TreeView_GetNextSibling(tree, i))
      roots.push_back(ItemText(tree, i));
    box1Children = ChildCaptions(tree, TreeView_GetRoot(tree));
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    SavePicture("select");
    SendMessageW(ChildWithText(dialog, L"キャンセル"), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(L"Parcelon", caption);
  // The tree's name (never shown: what assistive technology says), then
  // the buttons.
  EXPECT_EQ((std::vector<std::wstring>{L"フォルダ", L"移動(&M)", L"コピー(&C)", L"キャンセル"}), texts);
  EXPECT_EQ(L"ＭＳ Ｐゴシック", face);
  ASSERT_EQ(2u, roots.size());
  EXPECT_EQ(L"box1", roots[0]);
  EXPECT_EQ(local, roots[1]);
  EXPECT_NE(box1Children.end(), std::find(box1Children.begin(), box1Children.end(), local));
  EXPECT_TRUE(Moves().empty());
}

TEST_F(CodePageTest, TheSetupDialogShowsItsOwnTextsAsMeant) {
  std::vector<std::wstring> texts;
  std::wstring face;
  ModalScript script;
  script.Then([&] {
    HWND dialog = FindForm(L"設定");
    if (!dialog)
      return false;
    for (const std::wstring &t : ChildTexts(dialog))
      if (!t.empty())
        texts.push_back(t);
    face = FontFaceOf(ChildWithText(dialog, L"OK"));
    SavePicture("setup");
    SendMessageW(ChildWithText(dialog, L"キャンセル"), BM_CLICK, 0, 0);
    return true;
  });
  script.Start();
  plugin.PlugInSetup();
  ASSERT_TRUE(script.Done()) << "the setup dialog, captioned 設定, never showed";
  std::sort(texts.begin(), texts.end());
  std::vector<std::wstring> want = {L"前回選択したフォルダを開く",
                                    L"メールリストのコンテキストメニューに追加する",
                                    L"先頭に追加",
                                    L"末尾に追加",
                                    L"メール本文表示のコンテキストメニューに追加する",
                                    L"先頭に追加",
                                    L"末尾に追加",
                                    L"OK",
                                    L"キャンセル"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, texts);
  EXPECT_EQ(L"ＭＳ Ｐゴシック", face);
  EXPECT_EQ("<none>", Ini("Menu", "MList")) << "Cancel writes nothing";
}

TEST_F(CodePageTest, TheMenuItemReadsAsMeantAndTheHostGetsOurBytes) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, L"host item");
  plugin.MenuInit(menu, 1);
  wchar_t text[128] = L"";
  GetMenuStringW(menu, 0, text, 128, MF_BYPOSITION);
  DestroyMenu(menu);
  EXPECT_EQ(std::wstring(L"メールの移動/コピー(&M)..."), text);
  // What crosses to the host stays our Shift-JIS bytes, whatever the
  // system's code page: "メールの移動/コピー".
  const std::vector<fakehost::Call> registered = fakehost::Host().CallsOf("LVA_RegisterCommand");
  ASSERT_EQ(1u, registered.size());
  EXPECT_EQ("\x83\x81\x81\x5B\x83\x8B\x82\xCC\x88\xDA\x93\xAE/\x83\x52\x83\x73\x81\x5B", registered[0].Text);
}

TEST_F(CodePageTest, ARefusedWriteShowsThePathAndTheMessageAsMeant) {
  // A folder in place of the settings file refuses every write.
  ASSERT_TRUE(CreateDirectoryA(plugin.IniPath().c_str(), nullptr));
  std::wstring message;
  ModalScript script;
  script.Then([&] {
    HWND dialog = FindForm(L"設定");
    if (!dialog)
      return false;
    SendMessageW(ChildWithText(dialog, L"OK"), BM_CLICK, 0, 0);
    return true;
  });
  script.Then([&] {
    HWND box = driver::FindMessageBox();
    if (!box)
      return false;
    for (HWND c = FindWindowExW(box, nullptr, L"Static", nullptr); c; c = FindWindowExW(box, c, L"Static", nullptr))
      if (TextOf(c).size() > message.size())
        message = TextOf(c);
    SavePicture("refused-write");
    SendMessageW(FindWindowExW(box, nullptr, L"Button", nullptr), BM_CLICK, 0, 0);
    return true;
  });
  script.Start();
  plugin.PlugInSetup();
  RemoveDirectoryA(plugin.IniPath().c_str());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Wide(plugin.IniPath()) + L" に書き込めません", message);
}

// --- Names the code page cannot hold (code page 932) -------------------------------

namespace {

// Removes a folder and all it holds, by wide names.
void RemoveTreeW(const std::wstring &dir) {
  WIN32_FIND_DATAW entry;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..")
        continue;
      const std::wstring path = dir + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTreeW(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &entry));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

class UnholdableNameTest : public CodePageTest {
protected:
  void SetUp() override {
    CodePageTest::SetUp();
    if (GetACP() != 932)
      GTEST_SKIP() << "the names are chosen for code page 932";
  }
};

} // namespace

TEST_F(UnholdableNameTest, AFolderNamedOutsideTheCodePageIsLeftOutAndNoNodeNamesAnotherFolder) {
  // Under 932 the ANSI search lists "Café" as "Cafe" (another folder's
  // name here) and "mail😀" as "mail??" (a wildcard).
  const std::wstring box = Wide(Data()) + L"box1.mb\\";
  const std::wstring accented = box + L"Café", emoji = box + L"mail\U0001F600";
  for (const std::wstring &dir : {accented, accented + L"\\inner", box + L"Cafe", box + L"Cafe\\child", emoji,
                                  emoji + L"\\below", box + L"plain"}) {
    const BOOL made = CreateDirectoryW(dir.c_str(), nullptr);
    ASSERT_TRUE(made);
  }

  std::vector<std::wstring> captions;
  RunCommand([&](HWND dialog) {
    HWND tree = TreeOf(dialog);
    HTREEITEM box1 = TreeView_GetRoot(tree);
    captions = ChildCaptions(tree, box1);
    HTREEITEM cafe = ItemWithText(tree, box1, L"Cafe");
    HTREEITEM child = cafe ? ItemWithText(tree, cafe, L"child") : nullptr;
    if (child) {
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
      SendMessageW(ChildWithText(dialog, L"移動(&M)"), BM_CLICK, 0, 0);
    } else {
      SendMessageW(ChildWithText(dialog, L"キャンセル"), BM_CLICK, 0, 0);
    }
  });
  RemoveTreeW(accented);
  RemoveTreeW(emoji);

  EXPECT_EQ((std::vector<std::wstring>{L"!!!!Inbox", L"Cafe", L"plain", L"sub"}), captions);
  // Every identifier asked of the host names a folder that exists under
  // that very name, and no two are the same.
  std::set<std::string> asked;
  for (const fakehost::Call &call : fakehost::Host().CallsOf("LVA_GetFolderDisplayName")) {
    EXPECT_TRUE(asked.insert(call.Text).second) << "asked twice: " << call.Text;
    EXPECT_TRUE(call.Text.find('?') == std::string::npos) << call.Text;
  }
  EXPECT_EQ((std::set<std::string>{"box1.mb\\", "box1.mb\\!!!!Inbox\\", "box1.mb\\Cafe\\", "box1.mb\\Cafe\\child\\",
                                   "box1.mb\\plain\\", "box1.mb\\sub\\", "box1.mb\\sub\\deep\\", "box2.mb\\",
                                   "box2.mb\\other\\"}),
            asked);
  const std::vector<fakehost::Call> moves = Moves();
  ASSERT_EQ(1u, moves.size());
  EXPECT_EQ("box1.mb\\Cafe\\child\\", moves[0].Text);
}

TEST_F(UnholdableNameTest, ALibraryInAFolderNamedOutsideTheCodePageKeepsItsSettingsBesideIt) {
  // The library in "…\Café\"; beside it a real "Cafe", where the ANSI form
  // of the library's path points.
  const std::wstring base = Wide(Data());
  const std::wstring home = base + L"Café\\", decoy = base + L"Cafe\\";
  const std::wstring library = home + L"Parcelon.dll";
  const BOOL made = CreateDirectoryW(home.c_str(), nullptr) && CreateDirectoryW(decoy.c_str(), nullptr) &&
                    CopyFileW(Wide(ProgramDir() + "Parcelon.dll").c_str(), library.c_str(), FALSE);
  ASSERT_TRUE(made);
  HMODULE module = LoadLibraryW(library.c_str());
  ASSERT_TRUE(module);
  auto setup = reinterpret_cast<int(__stdcall *)(int)>(GetProcAddress(module, "LVC_OnPlugInSetup"));
  bool sawMessage = false;
  ModalScript script;
  script.Then([&] {
    if (driver::FindMessageBox()) {
      sawMessage = true; // a refused write: close it
      SendMessageW(FindWindowExW(driver::FindMessageBox(), nullptr, L"Button", nullptr), BM_CLICK, 0, 0);
      return true;
    }
    HWND dialog = FindForm(L"設定");
    if (!dialog)
      return false;
    SendMessageW(ChildWithText(dialog, L"OK"), BM_CLICK, 0, 0);
    return true;
  });
  script.Start();
  setup(0);
  PumpMessages();
  FreeLibrary(module);

  EXPECT_FALSE(sawMessage);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((home + L"Parcelon.ini").c_str()))
      << "the settings are written beside the library";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((decoy + L"Parcelon.ini").c_str()))
      << "and never into the folder whose name its best-fit path gives";
  RemoveTreeW(home);
}
