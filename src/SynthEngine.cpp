#include "SynthEngine.h"

void Voice::clear() noexcept
{
    active = false;
    released = false;
    note = -1;
    order = 0;
    osc1Phase = osc2Phase = sub1Phase = sub2Phase = 0.0;
    osc1NoteFrequency = osc2NoteFrequency = 0.0;
    osc1Frequency.setCurrentAndTargetValue (0.0);
    osc2Frequency.setCurrentAndTargetValue (0.0);
    envelope.reset();
}

const std::array<SynthEngine::ParameterBinding, 39> SynthEngine::parameterBindings { {
    { "osc1_waveform",     &SynthEngine::osc1WaveformParam },
    { "osc1_octave",       &SynthEngine::osc1OctaveParam },
    { "osc1_semitone",     &SynthEngine::osc1SemitoneParam },
    { "osc1_fine",         &SynthEngine::osc1FineParam },
    { "osc1_pulse_width",  &SynthEngine::osc1PulseWidthParam },
    { "osc1_level",        &SynthEngine::osc1LevelParam },
    { "osc2_waveform",     &SynthEngine::osc2WaveformParam },
    { "osc2_octave",       &SynthEngine::osc2OctaveParam },
    { "osc2_semitone",     &SynthEngine::osc2SemitoneParam },
    { "osc2_fine",         &SynthEngine::osc2FineParam },
    { "osc2_pulse_width",  &SynthEngine::osc2PulseWidthParam },
    { "osc2_level",        &SynthEngine::osc2LevelParam },
    { "sub1_level",        &SynthEngine::sub1LevelParam },
    { "sub2_level",        &SynthEngine::sub2LevelParam },
    { "master_level",      &SynthEngine::masterLevelParam },
    { "sub1_waveform",     &SynthEngine::sub1WaveformParam },
    { "sub2_waveform",     &SynthEngine::sub2WaveformParam },
    { "filter_cutoff",     &SynthEngine::filterCutoffParam },
    { "filter_resonance",  &SynthEngine::filterResonanceParam },
    { "filter_drive",      &SynthEngine::filterDriveParam },
    { "filter_key_track",  &SynthEngine::filterKeyTrackParam },
    { "amp_attack",        &SynthEngine::ampAttackParam },
    { "amp_decay",         &SynthEngine::ampDecayParam },
    { "amp_sustain",       &SynthEngine::ampSustainParam },
    { "amp_release",       &SynthEngine::ampReleaseParam },
    { "glide_time",        &SynthEngine::glideTimeParam },
    { "voice_count",       &SynthEngine::voiceCountParam },
    { "voice_mode",        &SynthEngine::voiceModeParam },
    { "legato",            &SynthEngine::legatoParam },
    { "noise_level",       &SynthEngine::noiseLevelParam },
    { "noise_tone",        &SynthEngine::noiseToneParam },
    { "brulk_amount",      &SynthEngine::brulkAmountParam },
    { "sub_lock",          &SynthEngine::subLockParam },
    { "sub_grind",         &SynthEngine::subGrindParam },
    { "lfo_rate",          &SynthEngine::lfoRateParam },
    { "lfo_waveform",      &SynthEngine::lfoWaveformParam },
    { "lfo_amount",        &SynthEngine::lfoAmountParam },
    { "lfo_destination",   &SynthEngine::lfoDestinationParam },
    { "lfo_destination_2", &SynthEngine::lfoDestination2Param },
} };

std::array<juce::SmoothedValue<float>*, 17> SynthEngine::parameterRamps() noexcept
{
    return { &osc1FineRatio, &osc2FineRatio, &osc1PulseWidth, &osc2PulseWidth,
             &osc1Level, &osc2Level, &sub1Level, &sub2Level, &masterLevel,
             &noiseLevel, &noiseTone, &filterCutoff, &filterResonance,
             &filterDrive, &filterKeyTrack, &brulkAmount, &subGrind };
}

void SynthEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;

    for (auto& voice : voices)
    {
        voice.envelope.setSampleRate (sampleRate);
        voice.osc1Frequency.reset (sampleRate, defaultGlideSeconds);
        voice.osc2Frequency.reset (sampleRate, defaultGlideSeconds);
    }

    for (auto* ramp : parameterRamps())
        ramp->reset (sampleRate, parameterRampSeconds);

    filter.prepare ({ sampleRate, 1, 1 });
    filter.setMode (juce::dsp::LadderFilterMode::LPF24);

    lfoPhase = 0.0;
    reset();
}

void SynthEngine::reset() noexcept
{
    noteCounter = 0;
    lastNote = middleC;
    lastOsc1Frequency = lastOsc2Frequency = 0.0;
    noiseState = noiseSeed;
    noiseFiltered = 0.0f;
    driftPhase = { 0.0f, 0.37f };

    for (auto& voice : voices)
        voice.clear();

    filter.reset();
    lfoPhase = 0.0;
}
