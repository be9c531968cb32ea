#pragma once

#include <functional>

// This test program replaces the global allocation functions; while the function runs they count
// every allocation made, on any thread.
int allocationsDuring (const std::function<void()>& function);
