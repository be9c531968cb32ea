/*
 * Returns a voice's note state to idle.
 */
#include "Voice.h"

void Voice::clear() noexcept
{
    active = false;
    released = false;
    note = -1;
    order = 0;
    osc1Phase = osc2Phase = sub1Phase = sub2Phase = 0.0;
    osc1NoteFrequency = osc2NoteFrequency = 0.0;
    // Setting current and target together ends any glide still running.
    osc1Frequency.setCurrentAndTargetValue (0.0);
    osc2Frequency.setCurrentAndTargetValue (0.0);
    envelope.reset();
}
