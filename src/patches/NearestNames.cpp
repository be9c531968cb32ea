/*
 * Ranks names by their Levenshtein distance from a text, both lowercased, and answers either the
 * first few or, for closeName, the best one only when it is near enough.
 */
#include "NearestNames.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
int editDistance (const juce::String& a, const juce::String& b)
{
    // One row of the distance table is enough: row[j] holds the distance from the first i letters
    // of a to the first j of b, and diagonal keeps the previous row's row[j - 1].
    std::vector<int> row ((size_t) b.length() + 1);
    std::iota (row.begin(), row.end(), 0);

    for (int i = 1; i <= a.length(); ++i)
    {
        auto diagonal = row[0];
        row[0] = i;

        for (int j = 1; j <= b.length(); ++j)
        {
            const auto above = row[(size_t) j];
            const auto substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1, substitution });
            diagonal = above;
        }
    }

    return row.back();
}

// Distance and index of each name, nearest first, equally near ones in the order given.
std::vector<std::pair<int, int>> ranked (const juce::String& text, const juce::StringArray& names)
{
    std::vector<std::pair<int, int>> result;

    for (int i = 0; i < names.size(); ++i)
        result.emplace_back (editDistance (text.toLowerCase(), names[i].toLowerCase()), i);

    std::stable_sort (result.begin(), result.end(), [] (auto& a, auto& b) { return a.first < b.first; });
    return result;
}
} // namespace

juce::StringArray nearestNames (const juce::String& text, const juce::StringArray& names, int count)
{
    const auto order = ranked (text, names);
    juce::StringArray nearest;

    for (size_t i = 0; i < order.size() && (int) i < count; ++i)
        nearest.add (names[order[i].second]);

    return nearest;
}

juce::String closeName (const juce::String& text, const juce::StringArray& names)
{
    const auto order = ranked (text, names);

    // A text of 6 letters allows a distance of 2 (2 × 3 is not more than 6) but not 3; an empty
    // text matches only an empty name.
    if (order.empty() || order.front().first * 3 > text.length())
        return {};

    return names[order.front().second];
}
