// The library's entry point. Only Parcelon.dll has it; the test programs
// link the rest of the plug-in's code and drive start-up themselves.
#include "forms/Forms.h"
#include "plugin/Parcelon.h"

// Thread notifications are not turned off: the library has static thread
// storage (the threads runtime's), for which the system refuses that.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
  case DLL_PROCESS_ATTACH:
    PlugInModule = instance;
    forms::SetLoaderThread(GetCurrentThreadId());
    // A failed start-up refuses the load; the system then detaches us at
    // once, which runs the unload routine below.
    return InitPlugIn() ? TRUE : FALSE;
  case DLL_PROCESS_DETACH:
    // Unloaded by FreeLibrary: no window or class of ours is left (each
    // dialog is gone before its host call returned), so this only frees
    // memory. At process exit (reserved non-null) it is not reached: the
    // entry point returns first, and the system takes the memory back.
    if (!reserved)
      PlugInExitProc();
    return TRUE;
  default:
    return TRUE;
  }
}
