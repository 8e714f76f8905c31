// The stack protector's canary and its failure routines, for Parcelon.dll
// only, and the library's real entry point, which seeds the canary before
// anything else of ours runs.
//
// The compiler's runtime seeds the canary from a constructor that asks the
// crypto provider for random bytes. Constructors run inside the
// process-attach notification, under the loader lock, so that would load
// the provider's libraries and read the registry inside the host's
// LoadLibrary; a library must do neither there. Defining the three symbols
// here keeps that part of the runtime out of the link (its size-checked
// string and memory routines still come from it and report through
// __chk_fail below).
//
// The seed mixes what the process start-up code of the platform's own C
// runtime mixes for its security cookie, all of it callable during
// process attach: the system time, the process and thread ids, the tick
// count, the performance counter, and the addresses the loader chose for
// this module and the stack.
//
// Nothing in this file may itself be protected: the seed is set while
// protected frames could already be on the stack otherwise. The file is
// compiled without the stack protector (see plugin/CMakeLists.txt).
#include <windows.h>

#include <cstdint>

extern "C" {

// Read by every protected function's prologue and epilogue; zero until the
// entry point below has seeded it.
uintptr_t __stack_chk_guard = 0;

// A corrupted stack: end the process at once, without unwinding or running
// anything more of it, as the platform does for its own cookie check.
[[noreturn]] void __stack_chk_fail() {
  const DWORD fastFailAvailable = 23;        // PF_FASTFAIL_AVAILABLE
  const unsigned stackCookieFailure = 2;     // FAST_FAIL_STACK_COOKIE_CHECK_FAILURE
  if (IsProcessorFeaturePresent(fastFailAvailable))
    __asm__ __volatile__("int $0x29" : : "c"(stackCookieFailure));
  TerminateProcess(GetCurrentProcess(), 0xC0000409u); // STATUS_STACK_BUFFER_OVERRUN
  for (;;) {
  }
}

// A size-checked string or memory call would have overrun its buffer.
[[noreturn]] void __chk_fail() { __stack_chk_fail(); }

// The runtime's own entry point: start-up code, constructors, DllMain.
BOOL WINAPI DllMainCRTStartup(HANDLE instance, DWORD reason, LPVOID reserved);

BOOL WINAPI ParcelonEntry(HANDLE instance, DWORD reason, LPVOID reserved);

} // extern "C"

namespace {

uintptr_t MixedSeed(HANDLE instance) {
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  uintptr_t seed = now.dwLowDateTime ^ now.dwHighDateTime;
  seed ^= GetCurrentProcessId();
  seed ^= static_cast<uintptr_t>(GetCurrentThreadId()) << 8;
  seed ^= static_cast<uintptr_t>(GetTickCount()) << 16;
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  seed ^= counter.LowPart ^ (static_cast<uintptr_t>(counter.HighPart) << 4);
  seed ^= reinterpret_cast<uintptr_t>(instance);
  seed ^= reinterpret_cast<uintptr_t>(&now); // where the stack is, this time
  // Rotate the fast-changing low bits of the counter and time upwards too.
  seed ^= (seed << 13) | (seed >> 19);
  return seed;
}

} // namespace

// The library's entry point (the linker's -e): seeds the canary on process
// attach, before the runtime's start-up code and our constructors run, then
// hands the notifications to the runtime, all but one: at process exit
// (a detach with `reserved` non-null) other threads may have been stopped
// anywhere, holding the heap's lock among others, and the system takes the
// memory back itself. Nothing of ours needs doing then (no file is left
// open, no buffer is unwritten), so the runtime's clean-up (destructors,
// exit handlers, our unload routine) is skipped as a whole.
BOOL WINAPI ParcelonEntry(HANDLE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved)
    return TRUE;
  if (reason == DLL_PROCESS_ATTACH && __stack_chk_guard == 0) {
    uintptr_t seed = MixedSeed(instance);
    // Never zero, which would read as "not seeded".
    if (seed == 0)
      seed = 0xBB40E64Eu;
    __stack_chk_guard = seed;
  }
  return DllMainCRTStartup(instance, reason, reserved);
}
