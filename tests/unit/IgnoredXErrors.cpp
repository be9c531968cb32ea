/*
 * Installs an Xlib error handler that returns 0, dropping X errors.
 */
#include "IgnoredXErrors.h"

#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
