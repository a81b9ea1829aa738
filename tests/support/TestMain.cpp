#include "core/UiSettings.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
    // Hosts and the framework's standalone install an X error handler that
    // logs and goes on; without one, Xlib ends the process on the first error.
    // A virtual X server without a window manager does not know the window-type
    // atoms the framework asks for only if they exist, so a desktop window (a
    // call-out) makes the framework set a property with no atom. A test process
    // behaves like a host here.
    void ignoreXErrorsLikeAHost()
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD); x11 != nullptr || (x11 = dlopen ("libX11.so.6", RTLD_LAZY)) != nullptr)
        {
            using Handler = int (*) (void*, void*);
            using SetHandler = Handler (*) (Handler);
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
        }
    }
}

// The parameter tree and the processor expect JUCE's message machinery, as
// in a host; every test binary starts it once. Settings go to a scratch
// folder, never to the real user's.
int main (int argc, char** argv)
{
    ignoreXErrorsLikeAHost();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto scratch = juce::File::createTempFile ("vembrik-settings");
    scratch.createDirectory();
    vembrik::UiSettings::overrideFolderForTests (scratch);

    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    scratch.deleteRecursively();
    return result;
}
