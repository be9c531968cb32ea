/*
 * Hosts one plug-in from one bundle through lilv, giving it the URID map and unmap, a maximum
 * block length option and the bounded-block-length feature, and moves the instrument's state block
 * in and out through the plug-in's state interface. The constructor loads the bundle, looks the
 * plug-in up and maps the state key, so instances and state calls come after it. Each state call
 * goes through one StateProperty: restore hands it the block as base64 text through
 * retrieveProperty, and save gathers text through storeProperty and decodes it.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/state/state.h>

#include <cstring>

namespace
{
// A state does not depend on the rate or the block size.
constexpr double anyRate = 48000.0;
// Passed to the plug-in as its maxBlockLength option.
constexpr int32_t anyBlockSize = 512;

// The flags given to restore and save, and reported for the property handed out.
constexpr uint32_t portableValue = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;

// The one property the framework's client saves and restores: its key, its type and its text.
struct StateProperty
{
    LV2_URID key, type;
    std::string text;
};

// The plug-in's restore asks for properties by key. The size counts the terminating null, so
// "QUJD" is reported as 5 bytes.
const void* retrieveProperty (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& property = *static_cast<const StateProperty*> (handle);

    // Any other key reads as absent.
    if (key != property.key)
        return nullptr;

    *size = property.text.size() + 1;
    *type = property.type;
    *flags = portableValue;
    return property.text.c_str();
}

// Keeps only the state string. Other properties are dropped but still answered with success, so
// the plug-in's save does not fail on them.
LV2_State_Status storeProperty (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto& property = *static_cast<StateProperty*> (handle);

    // strnlen stops at the null the size may count: 5 bytes of "QUJD" plus its null keep 4
    // characters.
    if (key == property.key && type == property.type)
        property.text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));

    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface* stateInterfaceOf (LilvInstance& instance)
{
    return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (&instance, LV2_STATE__interface));
}
} // namespace

// The options entry calls urid while members are still being built, so uris and ids must come
// before the options in the class. The lambdas turn the handle back into this host, and the
// options and feature lists end with a zero entry and a null.
Lv2Host::Lv2Host (const juce::File& bundle, const juce::String& pluginUri)
    : lilvWorld (lilv_world_new()),
      mapFeatureData { this, [] (LV2_URID_Map_Handle host, const char* uri) { return static_cast<Lv2Host*> (host)->urid (uri); } },
      unmapFeatureData { this, [] (LV2_URID_Unmap_Handle host, LV2_URID id) { return static_cast<Lv2Host*> (host)->uriOf (id); } },
      maxBlockLength (anyBlockSize),
      options { { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (maxBlockLength), urid (LV2_ATOM__Int), &maxBlockLength },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } },
      mapFeature { LV2_URID__map, &mapFeatureData },
      unmapFeature { LV2_URID__unmap, &unmapFeatureData },
      optionsFeature { LV2_OPTIONS__options, options },
      boundedBlockLengthFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr },
      featureList { &mapFeature, &unmapFeature, &optionsFeature, &boundedBlockLengthFeature, nullptr }
{
    // A bundle's URI ends with a separator.
    const Node bundleUri { lilv_new_file_uri (world(), nullptr, juce::File::addTrailingSeparator (bundle.getFullPathName()).toRawUTF8()) };
    // Only this bundle is loaded, so the lookup below sees only the plug-ins it declares.
    lilv_world_load_bundle (world(), bundleUri.get());

    const auto uri = node (pluginUri);
    // Stays null when the bundle has no such plug-in, and instantiate then returns null.
    found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world()), uri.get());

    // The framework's client names the property after the plug-in.
    stateStringKey = urid ((pluginUri + ":StateString").toRawUTF8());
}

Lv2Host::~Lv2Host() = default;

Lv2Host::Node Lv2Host::node (const juce::String& uri) const
{
    return Node { lilv_new_uri (world(), uri.toRawUTF8()) };
}

Lv2Host::Instance Lv2Host::instantiate()
{
    return Instance { found == nullptr ? nullptr : lilv_plugin_instantiate (found, anyRate, featureList) };
}

bool Lv2Host::restoreBlock (LilvInstance& instance, const juce::MemoryBlock& block)
{
    const auto* state = stateInterfaceOf (instance);
    // The plug-in reads the block as base64 text.
    StateProperty property { stateStringKey, urid (LV2_ATOM__String), block.toBase64Encoding().toStdString() };

    // Without a state interface this returns false and restore is never called.
    return state != nullptr
        && state->restore (lilv_instance_get_handle (&instance), retrieveProperty, &property, portableValue, featureList) == LV2_STATE_SUCCESS;
}

juce::MemoryBlock Lv2Host::savedBlock (LilvInstance& instance)
{
    const auto* state = stateInterfaceOf (instance);
    StateProperty property { stateStringKey, urid (LV2_ATOM__String), {} };
    juce::MemoryBlock block;

    // When save fails or stores no state string, the text stays empty and so does the block.
    if (state != nullptr
        && state->save (lilv_instance_get_handle (&instance), storeProperty, &property, portableValue, featureList) == LV2_STATE_SUCCESS)
        block.fromBase64Encoding (property.text);

    return block;
}

LV2_URID Lv2Host::urid (const char* uri)
{
    // A new URI gets the count so far plus one, so ids start at 1: the first URI gets 1 and the
    // second 2. A repeated URI keeps its id, and uris does not grow.
    const auto [entry, added] = ids.emplace (uri, (LV2_URID) uris.size() + 1);

    if (added)
        uris.push_back (uri);

    return entry->second;
}

const char* Lv2Host::uriOf (LV2_URID id) const
{
    // 0 and ids past the count unmap to null.
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}
