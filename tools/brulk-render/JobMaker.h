#pragma once

#include <juce_core/juce_core.h>

// brulk-render --make-jobs FIELD=VALUE...: the lines of a batch file playing one note on each of a
// range of keys with each of some factory presets, every output named by its preset and key:
//
//     presets=all or presets=Wobble,Deep Sub   (default all)
//     keys=36-48 or keys=36,40,43              (default 36-48)
//     length=1                                 the note's seconds (default 1)
//     velocity=100                             (default 100)
//
// Throws a UserError for a field it does not know or a value it cannot use.
juce::String makeJobs (const juce::StringArray& fields);
