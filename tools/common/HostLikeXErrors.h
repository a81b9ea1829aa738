#pragma once

#include <dlfcn.h>

namespace vembrik
{

// Hosts and the framework's standalone install an X error handler that logs
// and goes on; without one, Xlib ends the process on the first error. A
// virtual X server without a window manager does not know the window-type
// atoms the framework asks for only if they exist, so a desktop window (a
// call-out) makes the framework set a property with no atom. Our own test and
// tool processes behave like a host here.
inline void ignoreXErrorsLikeAHost()
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr)
        x11 = dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return;

    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
        set ([] (void*, void*) { return 0; });
}

} // namespace vembrik
