#include "HostileInputs.h"
#include "Watchdog.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Far beyond what any case takes, even in a sanitized build.
constexpr std::chrono::seconds caseTimeLimit { 20 };

// Every seed and every input a fuzzer ever broke or hung the instrument with, replayed on each test run.
void replayAll (const char* target, void (*run) (const uint8_t*, size_t))
{
    int replayed = 0;

    for (auto* folder : { "corpus", "regressions" })
    {
        const auto dir = juce::File (BRULK_FUZZ_CASES).getChildFile (folder).getChildFile (target);

        for (const auto& file : dir.findChildFiles (juce::File::findFiles, false))
        {
            SCOPED_TRACE (file.getFileName());
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            const Watchdog watchdog (file.getFullPathName().toStdString(), caseTimeLimit);
            run (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
            ++replayed;
        }
    }

    EXPECT_GT (replayed, 0) << "no cases found for " << target;
}
} // namespace

TEST (FuzzCases, StateBlocksLeaveTheInstrumentHealthy)
{
    replayAll ("state", restoreArbitraryState);
}

TEST (FuzzCases, HostileBlocksLeaveTheInstrumentHealthy)
{
    replayAll ("process", processArbitraryBlocks);
}

TEST (FuzzCases, Vst3StatesLeaveTheComponentHealthy)
{
    replayAll ("vst3_state", restoreArbitraryVst3State);
}
