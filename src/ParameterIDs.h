#pragma once

#include <cstddef>

// The identifier of every parameter, in the order the host lists them. Saved states store values
// under these and hosts derive their parameter ids from them: never change one. Plain constants,
// so that code without the framework's GUI modules can name parameters.
namespace ParamID
{
inline constexpr const char* osc1Waveform = "osc1_waveform";
inline constexpr const char* osc1Octave = "osc1_octave";
inline constexpr const char* osc1Semitone = "osc1_semitone";
inline constexpr const char* osc1Fine = "osc1_fine";
inline constexpr const char* osc1PulseWidth = "osc1_pulse_width";
inline constexpr const char* osc1Level = "osc1_level";
inline constexpr const char* osc2Waveform = "osc2_waveform";
inline constexpr const char* osc2Octave = "osc2_octave";
inline constexpr const char* osc2Semitone = "osc2_semitone";
inline constexpr const char* osc2Fine = "osc2_fine";
inline constexpr const char* osc2PulseWidth = "osc2_pulse_width";
inline constexpr const char* osc2Level = "osc2_level";
inline constexpr const char* sub1Level = "sub1_level";
inline constexpr const char* sub2Level = "sub2_level";
inline constexpr const char* masterLevel = "master_level";
inline constexpr const char* noiseLevel = "noise_level";
inline constexpr const char* noiseTone = "noise_tone";
inline constexpr const char* filterCutoff = "filter_cutoff";
inline constexpr const char* filterResonance = "filter_resonance";
inline constexpr const char* filterDrive = "filter_drive";
inline constexpr const char* filterKeyTrack = "filter_key_track";
inline constexpr const char* sub1Waveform = "sub1_waveform";
inline constexpr const char* sub2Waveform = "sub2_waveform";
inline constexpr const char* ampAttack = "amp_attack";
inline constexpr const char* ampDecay = "amp_decay";
inline constexpr const char* ampSustain = "amp_sustain";
inline constexpr const char* ampRelease = "amp_release";
inline constexpr const char* glideTime = "glide_time";
inline constexpr const char* voiceCount = "voice_count";
inline constexpr const char* voiceMode = "voice_mode";
inline constexpr const char* legato = "legato";
inline constexpr const char* lfoRate = "lfo_rate";
inline constexpr const char* lfoWaveform = "lfo_waveform";
inline constexpr const char* lfoAmount = "lfo_amount";
inline constexpr const char* lfoDestination = "lfo_destination";
inline constexpr const char* lfoDestination2 = "lfo_destination_2";
inline constexpr const char* brulkAmount = "brulk_amount";
inline constexpr const char* subLock = "sub_lock";
inline constexpr const char* subGrind = "sub_grind";
} // namespace ParamID

// How many identifiers there are. The layout's table and the parameter snapshot's table each
// assert that they have exactly this many rows, so that a row left out does not compile.
inline constexpr std::size_t parameterCount = 39;

// The items of the parameters that pick one of a list, in index order: each list sets its
// parameter's range, and the editor's selectors show the same texts.
namespace ParamChoices
{
inline constexpr const char* oscillatorWaveforms[] { "Sine", "Triangle", "Saw", "Square", "Pulse" };
inline constexpr const char* voiceModes[] { "Poly", "Mono" };
inline constexpr const char* lfoDestinations[] { "Off", "Osc 1 PW", "Osc 2 PW", "Filter", "Osc 1 Pitch", "Osc 2 Pitch" };

// The sub oscillators and the LFO offer the first four oscillator shapes, Sine to Square; their
// rows of waveform buttons name them by drawing them.
inline constexpr int subWaveformCount = 4;
inline constexpr int lfoWaveformCount = 4;

template <std::size_t count>
constexpr int countOf (const char* const (&)[count]) noexcept
{
    return (int) count;
}
} // namespace ParamChoices
