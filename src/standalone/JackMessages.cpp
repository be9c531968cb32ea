#include "JackMessages.h"

#include <juce_core/juce_core.h>

namespace
{
using MessageFunction = void (*) (const char*);
using SetMessageFunction = void (*) (MessageFunction);

void ignore (const char*) {}
} // namespace

void hideJackMessages()
{
    // The library the framework loads when it looks for a server, under the names it tries. Kept
    // loaded, so that the framework's loading finds it with these settings.
    static juce::DynamicLibrary jack;

    if (! jack.open ("libjack.so.0") && ! jack.open ("libjack.so"))
        return;

    for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
        if (auto* set = reinterpret_cast<SetMessageFunction> (jack.getFunction (setter)))
            set (ignore);
}
