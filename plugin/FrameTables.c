/* Registers this library's exception frame tables with the unwinder linked
 * into it, and with no other.
 *
 * The toolchain's own start-up object for this job looks, during the
 * process-attach notification, for the shared libgcc DLL; when some other
 * module of the host's process has loaded it, the toolchain's object loads it
 * once more (under the loader lock) and registers our tables with that DLL's
 * unwinder. Ours then finds no tables, and every C++ exception in the
 * library ends in std::terminate: the host's process dies. This object takes
 * its place on the link line (the build puts it first on the start-file
 * search path under the same name), so that the library never names that
 * DLL at all.
 *
 * The runtime's end object (crtend.o) calls __gcc_register_frame from the
 * first constructor and puts the terminator after the last table; this file
 * provides the start of the tables and the two routines. It is compiled
 * without the stack protector and without frame tables of its own beyond
 * what the compiler must emit, as the toolchain's object is. */

#include <stdlib.h>

/* The unwinder's bookkeeping for one module's tables; opaque here, and
 * smaller than this on every target of the toolchain. */
struct object {
  void *opaque[8];
};

/* The static unwinder of libgcc_eh, linked into the library. */
void __register_frame_info(const void *begin, struct object *ob);
void *__deregister_frame_info(const void *begin);

/* The first byte of the library's .eh_frame: this object comes first among
 * the objects that contribute tables. */
static const char FrameTablesBegin[] __attribute__((used, section(".eh_frame"), aligned(4))) = {};

static struct object FrameTablesObject;
static int FrameTablesRegistered;

void __gcc_deregister_frame(void);

void __gcc_register_frame(void) {
  if (FrameTablesRegistered)
    return;
  __register_frame_info(FrameTablesBegin, &FrameTablesObject);
  FrameTablesRegistered = 1;
  /* Undone when the library is unloaded by FreeLibrary; at process exit
   * the runtime's clean-up does not run at all (see StackGuard.cpp). */
  atexit(__gcc_deregister_frame);
}

void __gcc_deregister_frame(void) {
  if (!FrameTablesRegistered)
    return;
  __deregister_frame_info(FrameTablesBegin);
  FrameTablesRegistered = 0;
}
