#pragma once

#include "ExactlyEqual.h"
#include "OscillatorKernels.h"
#include "ParameterIDs.h"
#include "engine/LadderLowPass.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <limits>

// One note's worth of sound: its oscillators' phases, glide ramps and amplitude envelope.
struct Voice
{
    bool active = false;
    bool released = false;
    int32_t note = -1;
    int32_t order = 0;

    double osc1Phase = 0.0;
    double osc2Phase = 0.0;
    double sub1Phase = 0.0;
    double sub2Phase = 0.0;

    double osc1NoteFrequency = 0.0;
    double osc2NoteFrequency = 0.0;
    juce::SmoothedValue<double> osc1Frequency { 0.0 };
    juce::SmoothedValue<double> osc2Frequency { 0.0 };

    juce::ADSR envelope;

    // Silences the voice; ramp lengths and envelope settings are kept.
    void clear() noexcept;
};

// Everything the instrument's sound depends on, held inline so that nothing is allocated
// once the engine has been prepared. The processor writes the fields directly.
struct SynthEngine
{
    using RawValue = std::atomic<float>*;

    static constexpr int maxVoices = 16;
    static constexpr double defaultSampleRate = 44100.0;

    // No device runs outside these rates. Beyond the highest, the lengths in samples that the
    // framework converts to int would overflow; below the lowest, phase steps would not be finite.
    static constexpr double lowestSampleRate = 1.0;
    static constexpr double highestSampleRate = 1.0e9;
    static constexpr double parameterRampSeconds = 0.02;
    static constexpr double defaultGlideSeconds = 0.001;
    static constexpr uint32_t noiseSeed = 0x12345678u;
    static constexpr int middleC = 60;

    // Waveform indices shared by the oscillators, the sub-oscillators and the LFO.
    enum Waveform { sine, triangle, saw, square, pulse };

    // What each LFO destination index moves; 0 is "none".
    enum LfoDestination { noDestination, pulseWidth1Destination, pulseWidth2Destination,
                          cutoffDestination, pitch1Destination, pitch2Destination };

    double sampleRate = defaultSampleRate;
    int32_t noteCounter = 0;
    int32_t lastNote = middleC;
    double lastOsc1Frequency = 0.0;
    double lastOsc2Frequency = 0.0;
    uint32_t noiseState = noiseSeed;
    float noiseFiltered = 0.0f;
    std::array<float, 2> driftPhase { 0.0f, 0.37f };

    int32_t osc1Waveform = saw;
    int32_t osc2Waveform = saw;
    int32_t sub1Waveform = sine;
    int32_t sub2Waveform = sine;
    int32_t osc1Octave = 0;
    int32_t osc1Semitone = 0;
    int32_t osc2Octave = 0;
    int32_t osc2Semitone = 0;

    juce::SmoothedValue<float> osc1FineRatio { 1.0f };
    juce::SmoothedValue<float> osc2FineRatio { 1.0f };
    juce::SmoothedValue<float> osc1PulseWidth { 0.5f };
    juce::SmoothedValue<float> osc2PulseWidth { 0.5f };
    juce::SmoothedValue<float> osc1Level { 0.8f };
    juce::SmoothedValue<float> osc2Level { 0.6f };
    juce::SmoothedValue<float> sub1Level { 0.4f };
    juce::SmoothedValue<float> sub2Level { 0.25f };
    juce::SmoothedValue<float> masterLevel { 0.7f };
    juce::SmoothedValue<float> noiseLevel { 0.0f };
    juce::SmoothedValue<float> noiseTone { 0.35f };
    juce::SmoothedValue<float> filterCutoff { 6000.0f };
    juce::SmoothedValue<float> filterResonance { 0.15f };
    juce::SmoothedValue<float> filterDrive { 0.1f };
    juce::SmoothedValue<float> filterKeyTrack { 0.0f };
    juce::SmoothedValue<float> brulkAmount { 0.0f };
    juce::SmoothedValue<float> subGrind { 0.0f };

    bool subLock = true;
    LadderLowPass filter;
    std::array<Voice, maxVoices> voices;

    RawValue osc1WaveformParam = nullptr;
    RawValue osc1OctaveParam = nullptr;
    RawValue osc1SemitoneParam = nullptr;
    RawValue osc1FineParam = nullptr;
    RawValue osc1PulseWidthParam = nullptr;
    RawValue osc1LevelParam = nullptr;
    RawValue osc2WaveformParam = nullptr;
    RawValue osc2OctaveParam = nullptr;
    RawValue osc2SemitoneParam = nullptr;
    RawValue osc2FineParam = nullptr;
    RawValue osc2PulseWidthParam = nullptr;
    RawValue osc2LevelParam = nullptr;
    RawValue sub1LevelParam = nullptr;
    RawValue sub2LevelParam = nullptr;
    RawValue masterLevelParam = nullptr;
    RawValue sub1WaveformParam = nullptr;
    RawValue sub2WaveformParam = nullptr;
    RawValue filterCutoffParam = nullptr;
    RawValue filterResonanceParam = nullptr;
    RawValue filterDriveParam = nullptr;
    RawValue filterKeyTrackParam = nullptr;
    RawValue ampAttackParam = nullptr;
    RawValue ampDecayParam = nullptr;
    RawValue ampSustainParam = nullptr;
    RawValue ampReleaseParam = nullptr;
    RawValue glideTimeParam = nullptr;
    RawValue voiceCountParam = nullptr;
    RawValue voiceModeParam = nullptr;
    RawValue legatoParam = nullptr;
    RawValue noiseLevelParam = nullptr;
    RawValue noiseToneParam = nullptr;
    RawValue brulkAmountParam = nullptr;
    RawValue subLockParam = nullptr;
    RawValue subGrindParam = nullptr;

    double lfoPhase = 0.0;
    int32_t lfoWaveform = sine;
    float lfoRate = 1.0f;
    float lfoAmount = 0.0f;
    int32_t lfoDestination = 0;
    int32_t lfoDestination2 = 0;

    RawValue lfoRateParam = nullptr;
    RawValue lfoWaveformParam = nullptr;
    RawValue lfoAmountParam = nullptr;
    RawValue lfoDestinationParam = nullptr;
    RawValue lfoDestination2Param = nullptr;

    // Length in samples that the next glide takes; the voices' ramps receive it at the note-on
    // that starts a glide, so a glide under way keeps the length it started with.
    int glideSteps = 0;

    // Which raw parameter value each pointer field reads, in the order they are fetched.
    struct ParameterBinding
    {
        const char* identifier;
        RawValue SynthEngine::*field;
    };
    using ParameterBindings = ParameterBinding[parameterCount];
    static const ParameterBindings& parameterBindings;

    // Stores the rate (not a positive finite number means 44.1 kHz; one outside the range above is
    // limited to it), derives every ramp length from it, prepares the filter and resets. Parameter
    // pointers are bound separately.
    void prepare (double newSampleRate);

    // Silences everything: voices, filter state, noise, drift and LFO phases.
    void reset() noexcept;

    // Starts a note on the voice the mode and the voice limit (1 to 16) choose.
    void noteOn (int note, int voiceLimit, bool mono) noexcept;

    // Releases every held voice playing the note.
    void noteOff (int note) noexcept;

    // Replaces samples startSample .. startSample + numSamples - 1 of the first two channels.
    void renderSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // The discrete settings read afresh at every MIDI event and render call.
    int voiceLimit() const noexcept;
    bool monoMode() const noexcept;
    bool legatoOn() const noexcept;

    // The value of a waveform at a phase in [0, 1); pulseWidth only matters to the pulse.
    static float waveValue (int waveform, double phase, double pulseWidth) noexcept;

    // The character stage's shaper S (x, a) and the sub grind, one value at a time.
    static float characterShape (float x, float amount) noexcept;
    static float subGrindShape (float subMix, float grind) noexcept;

    // The filter's drive from the drive setting and the character amount, in [1, 3].
    static float filterDriveFor (float driveSetting, float amount) noexcept;

    // The filter's cutoff in Hz from the setting, key tracking from the last note and the LFO.
    static float filterCutoffFor (float cutoffSetting, int note, float keyTrack, float lfoOctaves) noexcept;

    // Nearest whole number with halves away from zero, limited to [lowest, highest] (NaN gives lowest).
    static int discreteValue (float value, int lowest, int highest) noexcept;

    // A ramp ignores a target equal to its present one up to rounding, so a ramp under way is not
    // restarted by a value that did not really change; with no ramp length the value jumps.
    template <typename Value>
    static void setRampTarget (juce::SmoothedValue<Value>& ramp, Value newTarget) noexcept
    {
        if (! approximatelyEqual (newTarget, ramp.getTargetValue()))
            ramp.setTargetValue (newTarget);
    }

    template <typename Value>
    static bool approximatelyEqual (Value a, Value b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return exactlyEqual (a, b);

        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<Value>::min()
            || difference <= std::numeric_limits<Value>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    // A stretch is rendered in chunks of at most this many samples: first the values that every
    // voice and the output stage read, then each voice through the whole chunk, then the output
    // stage sample by sample. Each voice's contributions are added in voice order per sample, as
    // they would be one sample at a time, so the sums keep their bits.
    static constexpr int chunkLength = 128;

private:
    struct LfoRouting
    {
        float pulseWidth1, pulseWidth2, cutoff;
        int pitch1, pitch2;
        bool any;
    };

    // The shaper of the character stage for one amount, its coefficients formed once per sample.
    struct Shaper
    {
        Shaper() = default;
        explicit Shaper (float amount, float offsetTanh) noexcept;
        float operator() (float x) const noexcept;

        bool active = false;
        float dry = 1.0f, wet = 0.0f, gain = 1.0f, offset = 0.0f, offsetTanh = 0.0f;
    };

    // One value per sample of a chunk. A steady track holds one value throughout, so work that
    // depends only on it can be done once per chunk; its values are filled in all the same.
    template <typename Value>
    struct Track
    {
        Value operator[] (int i) const noexcept { return values[(size_t) i]; }

        void fill (Value value, int length) noexcept
        {
            std::fill_n (values.begin(), length, value);
            steady = true;
        }

        std::array<Value, chunkLength> values {};
        bool steady = false;
    };

    // Shapers are large to copy: a steady shaper track holds its one shaper at the first index
    // only, and its reads take that one.
    struct ShaperTrack : Track<Shaper>
    {
        const Shaper& operator[] (int i) const noexcept { return values[steady ? 0 : (size_t) i]; }

        void fill (const Shaper& shaper, int) noexcept
        {
            values[0] = shaper;
            steady = true;
        }
    };

    // What the voices and the output stage read, per sample of one chunk.
    struct SharedSamples
    {
        // The seventeen ramps' values.
        Track<float> fine1, fine2, pulseWidth1, pulseWidth2, osc1Level, osc2Level, sub1Level, sub2Level,
                     master, noiseLevel, noiseTone, cutoff, resonance, drive, keyTrack, amount, grind;

        Track<float> lfoOutput, clampedAmount, clampedGrind, driftSine1, driftSine2, width1, width2, noiseCoefficient;
        Track<double> drift1, drift2, lfoPitch1, lfoPitch2;
        ShaperTrack voiceShaper, mixShaper;

        // Every factor of the oscillators' frequencies other than the voices' own glides is steady.
        bool pitchSteady = false;
    };

    // Voices are rendered in groups of up to four (the oscillators' vector paths take a group's
    // voices side by side): per value, one per voice and sample, the voices side by side,
    // [i * voices + v] for voice v at sample i.
    static constexpr int groupValues = chunkLength * maxGroupVoices;

    // Per oscillator of a voice (main 1 and 2, sub 1 and 2), a group's values through a chunk.
    template <typename Value>
    using OscillatorRows = std::array<std::array<Value, groupValues>, oscillatorsPerVoice>;

    // A group's own values through a chunk: envelope levels, and per oscillator its phase steps
    // while they move, its phases and its wave values; then what each voice adds at each sample.
    struct GroupSamples
    {
        std::array<float, groupValues> levels {}, contributions {};
        OscillatorRows<double> steps {}, phases {};
        OscillatorRows<float> waves {};
    };

    // The voices of one group, in voice order, and how many samples of the chunk each works through
    // (up to and including the one at which it falls idle) and is heard for.
    struct VoiceGroup
    {
        std::array<Voice*, maxGroupVoices> voices;
        int count;
        std::array<int, maxGroupVoices> worked, heard;
    };

    // Which value each of the seventeen ramps gives to which track.
    struct RampTrack
    {
        juce::SmoothedValue<float> SynthEngine::*ramp;
        Track<float> SharedSamples::*track;
    };
    static const std::array<RampTrack, 17> rampTracks;

    struct FilterSettings
    {
        float cutoff, resonance, drive;
    };

    // A value computed from one input, kept while the input keeps the same bits. Skipping the
    // work is then exact: the same input gives the same output.
    template <typename Input, typename Output>
    struct Cached
    {
        using Bits = std::conditional_t<sizeof (Input) == 8, uint64_t, uint32_t>;

        template <typename Compute>
        Output operator() (Input newInput, Compute&& compute) noexcept
        {
            Bits newBits;
            std::memcpy (&newBits, &newInput, sizeof (newBits));

            if (! valid || newBits != inputBits)
            {
                valid = true;
                inputBits = newBits;
                output = compute (newInput);
            }

            return output;
        }

        bool valid = false;
        Bits inputBits {};
        Output output {};
    };

    using CachedValue = Cached<float, float>;

    void renderChunk (int polyphony, const LfoRouting& routing, float* first, float* second, int length) noexcept;
    bool staysSilent (int polyphony, const LfoRouting& routing) const noexcept;
    void renderSilence (float* first, float* second, int length) noexcept;
    void advanceLfoPhase (int length) noexcept;
    void fillSharedSamples (const LfoRouting& routing, int length) noexcept;
    void fillRampTrack (const RampTrack& rampTrack, int length) noexcept;
    void fillNoiseCoefficients (int length) noexcept;
    double lfoPhaseStep() noexcept;
    void fillLfo (const LfoRouting& routing, int length) noexcept;
    void fillCharacter (int length) noexcept;
    std::array<float, 2> driftSteps (float amount) noexcept;
    void advanceDriftPhases (float amount, int length) noexcept;
    void fillDrift (int length) noexcept;
    void fillPulseWidths (const LfoRouting& routing, int length) noexcept;
    void fillLfoPitch (Track<double>& pitch, int count, int length) noexcept;
    void renderVoices (int polyphony, int length) noexcept;
    void renderGroup (VoiceGroup& group, int length) noexcept;
    int runEnvelopes (VoiceGroup& group, int length) noexcept;
    void runGroupPhases (const VoiceGroup& group, int span) noexcept;
    void fillVoiceSteps (Voice& voice, int lane, int lanes, int worked, int span) noexcept;
    template <int lanes, bool grinds, bool shapes>
    void addGroup (const VoiceGroup& group, int span) noexcept;
    std::array<double, 4> oscillatorFrequencies (double glide1, double glide2, int i) const noexcept;
    void renderOutput (const LfoRouting& routing, float* first, float* second, int length) noexcept;
    FilterSettings filterSettingsAt (const LfoRouting& routing, int i) noexcept;
    FilterSettings filterSettingsFor (float cutoff, float keyTrack, float lfoOctaves, float resonance, float drive, float amount) noexcept;
    float applyFilterSettings (const FilterSettings& settings) noexcept;
    bool lfoHeard (const LfoRouting& routing, double phase) const noexcept;
    float noiseCoefficientFor (float tone) noexcept;
    LfoRouting lfoRouting() const noexcept;
    float shaperOffsetTanh (CachedValue& cache, float amount) noexcept;

    void startPolyNote (int note, int voiceLimit) noexcept;
    void startMonoNote (int note) noexcept;
    int chooseVoice (int voiceLimit) const noexcept;
    void tuneVoice (Voice& voice, int note, bool glides) noexcept;
    void setGlide (juce::SmoothedValue<double>& ramp, bool glides, double from, double to) const noexcept;
    int32_t takeNoteOrder() noexcept;
    void renumberVoiceOrders() noexcept;
    void forgetCachedSettings() noexcept;

    CachedValue voiceShaperTanh, mixShaperTanh, noiseCoefficient, cutoffFactor, driveCompensation;
    Cached<float, double> lfoStep;
    CachedValue drift1Step, drift2Step;

    SharedSamples shared;
    GroupSamples groupSamples;
    std::array<float, chunkLength> voiceSum {};
};
