// The folder dialog without a mouse, and for eyes and ears: the first key
// selects, a maximised dialog draws all its controls, and the controls can
// be told apart by assistive technology. (The colour schemes and resizing
// are checked on every desktop, in tests/desktop.)
#include "tests/e2e/CommandFixture.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <map>

using namespace testing_support;

class KeyboardAndEyesTest : public CommandFixture {};

namespace {

// A key as the keyboard gives it to the focused window: the key press, or
// the character it types.
struct Key {
  const char *name;
  UINT vk;       // 0 for a typed character
  wchar_t typed; // the character, when vk is 0
};

void Press(const Key &k) {
  if (k.vk)
    driver::PostKey(k.vk);
  else
    PostMessageW(GetFocus(), WM_CHAR, k.typed, 1);
}

} // namespace

// The dialog opens with nothing selected (so that Enter alone moves
// nothing); the first navigation key then selects where the user would
// start, and Enter moves there. Captions: box1, box2 at the top level.
TEST_F(KeyboardAndEyesTest, TheFirstKeyWithNothingSelectedSelectsAndEnterMovesThere) {
  struct Case {
    Key key;
    const char *selected; // "" for none
  } cases[] = {
      {{"Down", VK_DOWN, 0}, "box1"},   {{"Home", VK_HOME, 0}, "box1"},   {{"PgDn", VK_NEXT, 0}, "box1"},
      {{"Right", VK_RIGHT, 0}, "box1"}, {{"Space", VK_SPACE, 0}, "box1"}, {{"Up", VK_UP, 0}, "box1"},
      {{"PgUp", VK_PRIOR, 0}, "box1"},  {{"End", VK_END, 0}, "box2"},     {{"typed b", 0, L'b'}, "box1"},
      {{"typed x (no caption)", 0, L'x'}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key.name);
    std::string before = "?", after = "?";
    ModalScript script;
    script.OnWindow(driver::SelectCaption, [&](HWND dialog) {
      HWND tree = driver::Tree(dialog);
      EXPECT_EQ(tree, GetFocus());
      before = driver::SelectedPath(tree);
      Press(c.key);
    });
    script.Then([&] {
      HWND dialog = FindThreadWindow(driver::SelectCaption);
      after = driver::SelectedPath(driver::Tree(dialog));
      driver::PostKey(VK_RETURN);
      // Enter with nothing selected leaves the dialog open: Esc ends it.
      driver::PostKey(VK_ESCAPE);
      return true;
    });
    script.Start();
    plugin.RunCommand();
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ("", before);
    EXPECT_EQ(c.selected, after);
    const std::vector<fakehost::Call> moves = Moves();
    if (*c.selected) {
      ASSERT_EQ(1u, moves.size());
      EXPECT_EQ(std::string(c.selected) + ".mb\\", moves[0].Text);
      EXPECT_EQ(0, moves[0].Number);
    } else {
      EXPECT_TRUE(moves.empty());
    }
  }
}

// A folder three levels deep, reached from a dialog opened with nothing
// selected by the keys alone.
TEST_F(KeyboardAndEyesTest, AFolderThreeLevelsDeepIsReachedWithArrowKeysAlone) {
  // box1: !!!!Inbox, sub (deep)
  const UINT keys[] = {VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN};
  std::string reached;
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [](HWND) {});
  for (UINT vk : keys)
    script.Then([vk] {
      driver::PostKey(vk);
      return true;
    });
  script.Then([&] {
    reached = driver::SelectedPath(driver::Tree(FindThreadWindow(driver::SelectCaption)));
    driver::PostKey(VK_RETURN);
    return true;
  });
  script.Start();
  plugin.RunCommand();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ("box1/sub/deep", reached);
  ASSERT_EQ(1u, Moves().size());
  EXPECT_EQ("box1.mb\\sub\\deep\\", Moves()[0].Text);
}

// Maximised from the system menu, the dialog draws its buttons (their
// captions' pixels are on the screen), and again once restored.
TEST_F(KeyboardAndEyesTest, EveryButtonIsDrawnWhenTheDialogIsMaximisedAndRestored) {
  struct Step {
    const char *name;
    WPARAM command;
  } steps[] = {{"maximised", SC_MAXIMIZE}, {"restored", SC_RESTORE}};
  std::map<std::string, int> textPixels; // "step/button" -> pixels in the caption's colour
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [](HWND) {});
  for (const Step &s : steps) {
    script.Then([s] {
      SendMessageA(FindThreadWindow(driver::SelectCaption), WM_SYSCOMMAND, s.command, 0);
      return true;
    });
    script.Then([] { return true; }); // the loop paints
    script.Then([s, &textPixels] {
      HWND dialog = FindThreadWindow(driver::SelectCaption);
      for (const char *caption : {driver::MoveCaption, driver::CopyCaption, driver::CancelCaption}) {
        HWND button = driver::Button(dialog, caption);
        RECT r;
        GetClientRect(button, &r);
        // Read through the screen: what the user sees, whoever drew it.
        POINT origin = {0, 0};
        ClientToScreen(button, &origin);
        HDC screen = GetDC(nullptr);
        int n = 0;
        for (int y = r.top + 3; y < r.bottom - 3; ++y)
          for (int x = r.left + 3; x < r.right - 3; ++x)
            n += GetPixel(screen, origin.x + x, origin.y + y) == GetSysColor(COLOR_BTNTEXT);
        ReleaseDC(nullptr, screen);
        textPixels[std::string(s.name) + "/" + caption] = n;
      }
      return true;
    });
  }
  script.Then([] {
    driver::Click(driver::Button(FindThreadWindow(driver::SelectCaption), driver::CancelCaption));
    return true;
  });
  script.Start();
  plugin.RunCommand();
  EXPECT_TRUE(script.Done());
  ASSERT_EQ(6u, textPixels.size());
  for (const auto &t : textPixels)
    EXPECT_GT(t.second, 10) << t.first << ": the button's caption is not on the screen";
}

// Assistive technology names controls by their window text: the tree says
// what it holds (it shows no text of its own), and every control of both
// dialogs can be told apart by its identifier.
TEST_F(KeyboardAndEyesTest, TheTreeHasANameAndEveryControlItsOwnIdentifier) {
  std::wstring treeName;
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [&](HWND dialog) {
    wchar_t text[64] = L"";
    GetWindowTextW(driver::Tree(dialog), text, 64);
    treeName = text;
    driver::Click(driver::Button(dialog, driver::CancelCaption));
  });
  script.Start();
  plugin.RunCommand();
  EXPECT_EQ(L"\u30D5\u30A9\u30EB\u30C0", treeName); // フォルダ

  std::vector<int> ids;
  ModalScript setup;
  setup.OnWindow(driver::SetupCaption, [&](HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      ids.push_back(GetDlgCtrlID(c));
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  });
  setup.Start();
  plugin.PlugInSetup();
  ASSERT_EQ(11u, ids.size()); // 3 check boxes, 2 frames, 4 radio buttons, 2 buttons
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end())) << "two controls share an identifier";
  EXPECT_EQ(0, std::count(ids.begin(), ids.end(), 0)) << "a control without an identifier";
}

namespace {

// What the system's accessibility proxy names a window by, as a screen
// reader asks it.
std::wstring ProxyName(HWND hwnd) {
  IAccessible *object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void **>(&object))))
    return L"<no object>";
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring result = L"<no name>";
  if (SUCCEEDED(object->get_accName(self, &name)) && name)
    result = name;
  SysFreeString(name);
  object->Release();
  return result;
}

// The system's property services as a test stands them in for, on a host
// thread with COM: a class registered for the thread's apartment comes
// before the system's. Records every name given and taken away.
class RecordingPropServices : public IAccPropServices, public IClassFactory {
public:
  std::vector<std::pair<HWND, std::wstring>> Named;
  std::vector<HWND> Cleared;

  // IUnknown (one object, never freed while registered: the test owns it).
  HRESULT WINAPI QueryInterface(REFIID iid, void **out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IAccPropServices))
      *out = static_cast<IAccPropServices *>(this);
    else if (IsEqualIID(iid, IID_IClassFactory))
      *out = static_cast<IClassFactory *>(this);
    else
      return *out = nullptr, E_NOINTERFACE;
    return S_OK;
  }
  ULONG WINAPI AddRef() override { return 2; }
  ULONG WINAPI Release() override { return 1; }
  // IClassFactory
  HRESULT WINAPI CreateInstance(IUnknown *outer, REFIID iid, void **out) override {
    return outer ? CLASS_E_NOAGGREGATION : QueryInterface(iid, out);
  }
  HRESULT WINAPI LockServer(BOOL) override { return S_OK; }
  // IAccPropServices: the two calls the library makes, the rest refused.
  HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD object, DWORD child, MSAAPROPID prop, LPCWSTR text) override {
    if (object == static_cast<DWORD>(OBJID_CLIENT) && child == CHILDID_SELF && IsEqualGUID(prop, PROPID_ACC_NAME))
      Named.emplace_back(hwnd, text);
    return S_OK;
  }
  HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD, DWORD, const MSAAPROPID *, int) override {
    Cleared.push_back(hwnd);
    return S_OK;
  }
  HRESULT WINAPI SetPropValue(const BYTE *, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetPropServer(const BYTE *, DWORD, const MSAAPROPID *, int, IAccPropServer *, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearProps(const BYTE *, DWORD, const MSAAPROPID *, int) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID *, int, IAccPropServer *, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE **, DWORD *) override { return E_NOTIMPL; }
  HRESULT WINAPI DecomposeHwndIdentityString(const BYTE *, DWORD, HWND *, DWORD *, DWORD *) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID *, int, IAccPropServer *, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID *, int) override { return E_NOTIMPL; }
  HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE **, DWORD *) override { return E_NOTIMPL; }
  HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE *, DWORD, HMENU *, DWORD *) override { return E_NOTIMPL; }
};

} // namespace

// The setup's four radio buttons read alike on the screen ("先頭に追加",
// "末尾に追加" twice), their frames telling the menus apart: each is
// announced with its menu through the accessibility services, which are
// asked only while the dialog is shown, leaving the host thread's COM as
// the host set it, whatever that was.
TEST_F(KeyboardAndEyesTest, EachRadioButtonIsAnnouncedWithItsMenuAndTheHostsComIsKept) {
  struct Case {
    const char *host;
    int apartment; // -1 none, else the COINIT flag the host initialised with
  } cases[] = {{"a host without COM", -1},
               {"a host in a single-threaded apartment", COINIT_APARTMENTTHREADED},
               {"a host in the multithreaded apartment", COINIT_MULTITHREADED}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.host);
    RecordingPropServices recorder;
    DWORD registration = 0;
    if (c.apartment >= 0) {
      ASSERT_EQ(S_OK, CoInitializeEx(nullptr, static_cast<DWORD>(c.apartment)));
      ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_AccPropServices, static_cast<IClassFactory *>(&recorder),
                                            CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &registration));
    }
    std::vector<HWND> radios;
    std::vector<std::wstring> texts, names;
    ModalScript setup;
    setup.OnWindow(driver::SetupCaption, [&](HWND dialog) {
      for (HWND b = GetWindow(dialog, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) {
        if ((GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK) != BS_AUTORADIOBUTTON)
          continue;
        wchar_t text[64] = L"";
        GetWindowTextW(b, text, 64);
        radios.push_back(b);
        texts.push_back(text);
        names.push_back(ProxyName(b));
      }
      PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
    setup.Start();
    EXPECT_EQ(1, plugin.PlugInSetup());
    EXPECT_TRUE(setup.Done());
    // The screen is unchanged: the window texts are the items' captions.
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ(texts[0], texts[2]);
    EXPECT_EQ(texts[1], texts[3]);
    auto utf8 = [](const std::wstring &w) {
      std::string out(w.size() * 3 + 1, '\0');
      out.resize(static_cast<size_t>(std::max(
          0, WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &out[0],
                                 static_cast<int>(out.size()), nullptr, nullptr))));
      return out;
    };
    for (size_t i = 0; i < names.size(); ++i)
      std::printf("radio button %u: text \"%s\", named \"%s\" by the proxy\n", static_cast<unsigned>(i),
                  utf8(texts[i]).c_str(), utf8(names[i]).c_str());
    if (registration) {
      CoRevokeClassObject(registration);
      // Named while shown, each with its menu; the names taken away again
      // before the windows went.
      const wchar_t *const wanted[4] = {
          L"\u30E1\u30FC\u30EB\u30EA\u30B9\u30C8\u306E\u30B3\u30F3\u30C6\u30AD\u30B9\u30C8\u30E1\u30CB\u30E5\u30FC\u306E\u5148\u982D\u306B\u8FFD\u52A0",
          L"\u30E1\u30FC\u30EB\u30EA\u30B9\u30C8\u306E\u30B3\u30F3\u30C6\u30AD\u30B9\u30C8\u30E1\u30CB\u30E5\u30FC\u306E\u672B\u5C3E\u306B\u8FFD\u52A0",
          L"\u30E1\u30FC\u30EB\u672C\u6587\u8868\u793A\u306E\u30B3\u30F3\u30C6\u30AD\u30B9\u30C8\u30E1\u30CB\u30E5\u30FC\u306E\u5148\u982D\u306B\u8FFD\u52A0",
          L"\u30E1\u30FC\u30EB\u672C\u6587\u8868\u793A\u306E\u30B3\u30F3\u30C6\u30AD\u30B9\u30C8\u30E1\u30CB\u30E5\u30FC\u306E\u672B\u5C3E\u306B\u8FFD\u52A0",
      };
      ASSERT_EQ(4u, recorder.Named.size());
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(radios[i], recorder.Named[i].first) << i;
        EXPECT_EQ(wanted[i], recorder.Named[i].second) << i;
      }
      EXPECT_EQ(radios, recorder.Cleared);
    }
    // The thread's apartment is what the host left: none, or its own.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (c.apartment < 0) {
      EXPECT_EQ(S_OK, again) << "COM was left initialised on the host's thread";
    } else if (c.apartment == COINIT_MULTITHREADED) {
      EXPECT_EQ(S_FALSE, again);
    } else {
      EXPECT_EQ(RPC_E_CHANGED_MODE, again);
    }
    if (SUCCEEDED(again))
      CoUninitialize();
    if (c.apartment >= 0)
      CoUninitialize();
  }
}
