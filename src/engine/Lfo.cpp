/*
 * Derives the shared LFO's per-destination weights from its two slots, steps its phase with a wrap
 * into [0, 1), and gives its scaled shape value and whether that value can reach any destination.
 */
#include "Lfo.h"

#include "ExactlyEqual.h"
#include "Waveshaping.h"

#include <cmath>

LfoRouting::LfoRouting (const LfoSettings& settings) noexcept
{
    const auto count = [&settings] (int destination)
    {
        // Both slots naming one destination count twice, so both on cutoff give cutoff = 2.
        return (settings.destination == destination ? 1 : 0) + (settings.destination2 == destination ? 1 : 0);
    };

    pulseWidth1 = (float) count (pulseWidth1Destination);
    pulseWidth2 = (float) count (pulseWidth2Destination);
    cutoff = (float) count (cutoffDestination);
    pitch1 = count (pitch1Destination);
    pitch2 = count (pitch2Destination);
    any = settings.destination != noDestination || settings.destination2 != noDestination;
}

double Lfo::nextPhase (double phase, double step) noexcept
{
    const auto next = phase + step;
    // One subtraction is enough to wrap, since a step stays below one cycle: 0.75 + 0.5 gives
    // 0.25.
    return next >= 1.0 ? next - 1.0 : next;
}

void Lfo::advance (double step, int samples) noexcept
{
    phase = phaseAfter (phase, step, samples, nextPhase);
}

float Lfo::output (const LfoSettings& settings, double phase) noexcept
{
    const auto shape = settings.waveform >= triangle && settings.waveform <= square ? settings.waveform : sine;
    return waveValue (shape, phase, 0.5) * settings.amount;
}

bool Lfo::heard (const LfoSettings& settings, const LfoRouting& routing, double phase) noexcept
{
    // Amount 0 makes the output unheard only while the phase is finite.
    return routing.any && ! (exactlyEqual (settings.amount, 0.0f) && std::isfinite (phase));
}
