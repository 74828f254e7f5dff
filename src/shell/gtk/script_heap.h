// How far the web view's script engine lets its heap grow between two full
// collections. By default JavaScriptCore lets a heap grow to several times
// what it kept at the last one (its heapGrowthMaxIncrease, 3, scaled down
// as the heap nears the machine's memory). At ten years of records the page
// keeps some 450 MB, and the garbage of a read ahead or of a save that
// carries the whole text then took the web process past 1.2 GB before the
// engine collected any of it. The back end has the heap grow to about twice
// what it keeps, through the engine's option in the environment, which the
// web process inherits.
#pragma once

namespace shell::gtk {

// The engine's option and its value.
inline constexpr const char* kHeapGrowthVariable = "JSC_heapGrowthMaxIncrease";
inline constexpr const char* kHeapGrowth = "1";

// Sets the option in this process's environment, unless the environment
// already gives it a value. Called before WebKit spawns its processes.
void limit_script_heap_growth();

}  // namespace shell::gtk
