#include "TempoMap.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <optional>

namespace
{
// The header's time format: ticks per quarter note, or, negative, frames per second in the high
// byte and ticks per frame in the low one.
constexpr int ticksPerQuarterMask = 0x7fff;
constexpr int ticksPerFrameMask = 0xff;

// Before any tempo event a file plays at 120 bpm: half a second per quarter note.
constexpr double defaultSecondsPerQuarter = 0.5;

constexpr int tempoBytes = 3;

int smpteTicksPerSecondOf (short timeFormat)
{
    return -(timeFormat >> 8) * (timeFormat & ticksPerFrameMask);
}

// Read only from an event whose bytes are all there: a damaged one is left out.
bool isTempoChange (const juce::MidiMessage& message)
{
    return message.getRawDataSize() >= tempoBytes && message.isTempoMetaEvent() && message.getMetaEventLength() >= tempoBytes;
}

// The framework takes the sum at time signatures too.
bool isTimeSignature (const juce::MidiMessage& message)
{
    return message.getRawDataSize() >= tempoBytes && message.isTimeSignatureMetaEvent();
}

double secondsPerQuarterOf (const juce::MidiMessage& tempoChange)
{
    const auto* data = tempoChange.getMetaEventData();
    return (double) (((unsigned int) data[0] << 16) | ((unsigned int) data[1] << 8) | data[2]) / 1000000.0;
}
} // namespace

bool hasUnitOfTime (const juce::MidiFile& file)
{
    const auto timeFormat = file.getTimeFormat();
    return timeFormat < 0 ? smpteTicksPerSecondOf (timeFormat) != 0 : (timeFormat & ticksPerQuarterMask) != 0;
}

TempoMap::TempoMap (const juce::MidiFile& file)
{
    jassert (hasUnitOfTime (file));
    const auto timeFormat = file.getTimeFormat();

    if (timeFormat < 0)
    {
        smpteTicksPerSecond = smpteTicksPerSecondOf (timeFormat);
        return;
    }

    // Every tempo change and time signature, in time order, a track's before the next track's
    // where they fall together; a tempo change carries its new seconds per quarter note.
    struct Event
    {
        double tick;
        std::optional<double> secondsPerQuarter;
    };

    std::vector<Event> events;

    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* holder : *file.getTrack (track))
            if (isTempoChange (holder->message))
                events.push_back ({ holder->message.getTimeStamp(), secondsPerQuarterOf (holder->message) });

    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* holder : *file.getTrack (track))
            if (isTimeSignature (holder->message))
                events.push_back ({ holder->message.getTimeStamp(), std::nullopt });

    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.tick < b.tick; });

    const auto secondsPerTickLength = 1.0 / (timeFormat & ticksPerQuarterMask);
    initialSecondsPerTick = defaultSecondsPerQuarter * secondsPerTickLength;
    Point last { 0.0, 0.0, initialSecondsPerTick };

    for (const auto& event : events)
    {
        // Events at one tick form one point, whose tempo is the last of them.
        if (points.empty() || ! exactlyEqual (points.back().tick, event.tick))
        {
            last.seconds += (event.tick - last.tick) * last.secondsPerTick;
            last.tick = event.tick;
            points.push_back (last);
        }

        if (event.secondsPerQuarter)
            points.back().secondsPerTick = last.secondsPerTick = secondsPerTickLength * *event.secondsPerQuarter;
    }
}

double TempoMap::secondsAt (double tick) const
{
    if (smpteTicksPerSecond != 0)
        return tick / smpteTicksPerSecond;

    // The last point before the tick.
    const auto after = std::lower_bound (points.begin(), points.end(), tick, [] (const Point& p, double t) { return p.tick < t; });

    if (after == points.begin())
        return tick * initialSecondsPerTick;

    const auto& point = *std::prev (after);
    return point.seconds + (tick - point.tick) * point.secondsPerTick;
}
