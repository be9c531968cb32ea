#pragma once

#include <functional>

// This test program replaces the global allocation functions; while the function runs they count
// the allocations made on the calling thread (the audio thread of the test). Other threads are not
// counted: the framework's own timer and message threads may allocate at any time.
int allocationsDuring (const std::function<void()>& function);
