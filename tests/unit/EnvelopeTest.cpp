#include "PlayedSynth.h"

#include <gtest/gtest.h>

using E = PlayedSynth;

namespace
{
// The level the voice's envelope gives at its next sample, read from a copy.
float nextLevel (const Voice& voice)
{
    auto copy = voice.envelope;
    return copy.getNextSample();
}
} // namespace

TEST (Envelope, EveryVoiceTakesTheParametersEveryBlock)
{
    PlayedSynth synth;
    synth.set ("amp_attack", 0.2f);
    synth.set ("amp_decay", 1.5f);
    synth.set ("amp_sustain", 0.25f);
    synth.set ("amp_release", 3.0f);
    synth.set ("voice_count", 2);
    synth.block (4);

    auto raw = [&] (const char* id) { return synth.processor.parameters.getRawParameterValue (id)->load(); };

    for (const auto& voice : synth.engine.state.voices)
    {
        const auto& p = voice.envelope.getParameters();
        EXPECT_EQ (p.attack, raw ("amp_attack"));
        EXPECT_EQ (p.decay, raw ("amp_decay"));
        EXPECT_EQ (p.sustain, raw ("amp_sustain"));
        EXPECT_EQ (p.release, raw ("amp_release"));
    }
}

TEST (Envelope, AttackReachesFullLevelInItsTime)
{
    // 0.01 s at 48 kHz: the 480th sample is the first at full level.
    PlayedSynth synth;
    synth.block (479, { E::on (50) });
    const auto& voice = synth.engine.state.voices[0];
    EXPECT_EQ (nextLevel (voice), 1.0f);

    PlayedSynth earlier;
    earlier.block (478, { E::on (50) });
    EXPECT_LT (nextLevel (earlier.engine.state.voices[0]), 1.0f);

    // With no attack time a note starts in its decay from full level.
    PlayedSynth instant;
    instant.processor.parameters.getRawParameterValue ("amp_attack")->store (0.0f);
    instant.block (1, { E::on (50) });
    EXPECT_FLOAT_EQ (nextLevel (instant.engine.state.voices[0]), 1.0f - 2.0f * 0.3f / (0.25f * 48000.0f));
}

TEST (Envelope, AReleasedNoteFadesAndFreesItsVoice)
{
    // From sustain 0.5 a release of 0.1 s takes 4800 samples, then the voice is free.
    PlayedSynth synth;
    synth.set ("amp_sustain", 0.5f);
    synth.set ("amp_release", 0.1f);
    synth.play (24000, { E::on (50) });
    const auto& voice = synth.engine.state.voices[0];
    EXPECT_EQ (nextLevel (voice), 0.5f);

    synth.play (4790, { E::off (50) });
    EXPECT_TRUE (voice.active);
    EXPECT_LT (nextLevel (voice), 0.01f);
    synth.play (20);
    EXPECT_FALSE (voice.active);
    EXPECT_FALSE (voice.released);
    EXPECT_EQ (synth.activeVoices(), 0);

    // With sustain 0 the per-block update ends a release at the next block boundary.
    synth.set ("amp_sustain", 0.5f);
    synth.play (24000, { E::on (50) });
    synth.block (16, { E::off (50) });
    synth.set ("amp_sustain", 0.0f);
    EXPECT_TRUE (voice.active);
    synth.block (1);
    EXPECT_FALSE (voice.active);
}

TEST (Envelope, SustainChangesReachHeldNotes)
{
    PlayedSynth synth;
    synth.set ("osc1_level", 0.1f);
    synth.set ("osc2_level", 0.0f);
    synth.set ("sub1_level", 0.0f);
    synth.set ("sub2_level", 0.0f);
    const auto before = synth.play (48000, { E::on (45) });

    synth.set ("amp_sustain", 0.35f);
    const auto after = synth.play (48000);

    EXPECT_NEAR (rms (after, 4800, 48000) / rms (before, 24000, 48000), 0.5, 0.01);
}
