#pragma once
// Every benchmark program counts the global operator new of its binary (the
// replacement lives in allocation_count.cpp): a computation that should not
// allocate compares the count before and after.

namespace sitcalc::bench {

// Allocations through the global operator new since the program started.
long AllocationCount();

}  // namespace sitcalc::bench
