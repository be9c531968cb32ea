#pragma once

// What the filter is given at each sample: its cutoff from the cutoff setting, key tracking and the
// LFO; its resonance; its drive from the drive setting and the character amount.
struct FilterSettings
{
    float cutoff, resonance, drive;
};

// Key tracking is relative to middle C, and follows the last note of any voice.
inline constexpr int middleC = 60;

// The octaves the cutoff moves by: key tracking of the note, plus the LFO's octaves.
float cutoffOctaves (int note, float keyTrack, float lfoOctaves) noexcept;

// The factor that moves a frequency by octaves.
float octavesFactor (float octaves) noexcept;

// A cutoff limited to 20 Hz to 20 kHz.
float limitCutoff (float hertz) noexcept;

// The filter's cutoff in hertz from the setting, key tracking of the note and the LFO.
float filterCutoffFor (float cutoffSetting, int note, float keyTrack, float lfoOctaves) noexcept;

// The filter's drive from the drive setting and the character amount, in [1, 3].
float filterDriveFor (float driveSetting, float amount) noexcept;
