#pragma once

// A window on a display without a window manager makes the framework ask for properties that no
// window manager declared, which the X server answers with errors. The framework's applications
// ignore such errors; a test that puts a window on the display calls this to do the same, for the
// rest of the process (an error may be reported long after the request that caused it).
void ignoreXErrors();
