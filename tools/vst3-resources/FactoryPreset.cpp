/*
 * Turns a preset's XML text into a FactoryPreset. It takes the category and description from the
 * root's attributes, requires both to be non-empty after trimming, then removes them so the rest
 * of the root is the patch. Any failure leaves the patch null and puts the reason in error. The
 * file overload reads the bytes and passes them on with the file's base name.
 */
#include "FactoryPreset.h"

#include "StateDocument.h"

namespace
{
const juce::Identifier categoryAttribute { "category" };
const juce::Identifier descriptionAttribute { "description" };
} // namespace

FactoryPreset readFactoryPreset (const juce::String& name, const void* text, size_t length)
{
    // The name is set first, so even a failed preset carries it.
    FactoryPreset preset { name, {}, {}, {}, {} };
    auto document = parseDocument (static_cast<const char*> (text), length);

    if (document.root == nullptr)
    {
        preset.error = document.error;
        return preset;
    }

    preset.category = document.root->getStringAttribute (categoryAttribute).trim();
    preset.description = document.root->getStringAttribute (descriptionAttribute).trim();

    // The category is checked first, so a root that lacks both attributes reports the category.
    for (const auto& [value, attribute] : { std::pair { preset.category, categoryAttribute },
                                            { preset.description, descriptionAttribute } })
    {
        if (value.isEmpty())
        {
            preset.error = "the root element has no " + attribute.toString();
            return preset;
        }
    }

    // The attributes are removed only after both checks pass.
    document.root->removeAttribute (categoryAttribute);
    document.root->removeAttribute (descriptionAttribute);
    preset.patch = std::move (document.root);
    return preset;
}

FactoryPreset readFactoryPreset (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return { file.getFileNameWithoutExtension(), {}, {}, {}, "cannot read " + file.getFullPathName() };

    return readFactoryPreset (file.getFileNameWithoutExtension(), data.getData(), data.getSize());
}
