/*
 * Sets the engine's heap growth option for spawned web processes.
 */
#include "shell/gtk/script_heap.h"

#include <cstdlib>

namespace shell::gtk {

void limit_script_heap_growth() { setenv(kHeapGrowthVariable, kHeapGrowth, /*overwrite=*/0); }

}  // namespace shell::gtk
