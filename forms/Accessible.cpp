#include "forms/Accessible.h"

#include <oleacc.h>

namespace forms {

namespace {

// CLSID_AccPropServices, IID_IAccPropServices and PROPID_ACC_NAME (docs:
// oleacc.h), defined here: the library links no COM import.
const GUID ClsidAccPropServices = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const GUID IidAccPropServices = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
const GUID PropIdAccName = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// A system library by its full path in the system folder: a bare name
// would search the host's folder first (docs: "Dynamic-Link Library
// Security").
HMODULE LoadSystemLibrary(const wchar_t *name) {
  wchar_t path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  const size_t length = wcslen(name);
  if (n == 0 || n + 1 + length >= MAX_PATH)
    return nullptr;
  path[n] = L'\\';
  wmemcpy(path + n + 1, name, length + 1);
  return LoadLibraryW(path);
}

// The property services for the length of one call, with COM initialised
// for it where the thread had not done so.
class PropertyServices {
public:
  PropertyServices() {
    ole32_ = LoadSystemLibrary(L"ole32.dll");
    if (!ole32_)
      return;
    typedef HRESULT(WINAPI * InitializeFn)(LPVOID, DWORD);
    typedef HRESULT(WINAPI * CreateFn)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID *);
    const auto initialize = reinterpret_cast<InitializeFn>(GetProcAddress(ole32_, "CoInitializeEx"));
    const auto create = reinterpret_cast<CreateFn>(GetProcAddress(ole32_, "CoCreateInstance"));
    uninitialize_ = reinterpret_cast<UninitializeFn>(GetProcAddress(ole32_, "CoUninitialize"));
    if (!initialize || !create || !uninitialize_)
      return;
    // S_OK or S_FALSE: ours to balance. RPC_E_CHANGED_MODE: the thread is
    // in the multithreaded apartment already, which serves as well.
    const HRESULT init = initialize(nullptr, COINIT_APARTMENTTHREADED);
    balance_ = SUCCEEDED(init);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE)
      return;
    void *services = nullptr;
    if (SUCCEEDED(create(ClsidAccPropServices, nullptr, CLSCTX_INPROC_SERVER, IidAccPropServices, &services)))
      services_ = static_cast<IAccPropServices *>(services);
  }
  ~PropertyServices() {
    if (services_)
      services_->Release();
    if (balance_)
      uninitialize_();
    if (ole32_)
      FreeLibrary(ole32_);
  }
  PropertyServices(const PropertyServices &) = delete;
  PropertyServices &operator=(const PropertyServices &) = delete;
  IAccPropServices *operator->() const { return services_; }
  explicit operator bool() const { return services_ != nullptr; }

private:
  typedef void(WINAPI *UninitializeFn)();
  HMODULE ole32_ = nullptr;
  UninitializeFn uninitialize_ = nullptr;
  bool balance_ = false;
  IAccPropServices *services_ = nullptr;
};

} // namespace

bool AnnotateNames(const std::vector<std::pair<HWND, std::wstring>> &names) noexcept {
  PropertyServices services;
  if (!services)
    return false;
  bool all = true;
  for (const auto &n : names)
    all &= SUCCEEDED(services->SetHwndPropStr(n.first, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PropIdAccName,
                                              n.second.c_str()));
  return all;
}

bool ClearAnnotatedNames(const std::vector<HWND> &windows) noexcept {
  PropertyServices services;
  if (!services)
    return false;
  bool all = true;
  for (HWND hwnd : windows)
    all &= SUCCEEDED(services->ClearHwndProps(hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &PropIdAccName, 1));
  return all;
}

} // namespace forms
