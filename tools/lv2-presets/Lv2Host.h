#pragma once

#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <deque>
#include <map>
#include <memory>
#include <string>

// A small LV2 host on lilv, the library Linux hosts load LV2 plug-ins with: a world that knows one
// bundle, the URID map and the features the instrument requires, and instances of its plug-in.
class Lv2Host
{
public:
    Lv2Host (const juce::File& bundle, const juce::String& pluginUri);
    ~Lv2Host();

    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    // Null when the bundle declares no plug-in of that URI.
    const LilvPlugin* plugin() const { return found; }

    LilvWorld* world() const { return lilvWorld.get(); }
    LV2_URID_Map* map() { return &mapFeatureData; }
    LV2_URID_Unmap* unmap() { return &unmapFeatureData; }
    const LV2_Feature* const* features() const { return featureList; }

    struct NodeFree
    {
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeFree>;

    Node node (const juce::String& uri) const;

    struct InstanceFree
    {
        void operator() (LilvInstance* instance) const { lilv_instance_free (instance); }
    };
    using Instance = std::unique_ptr<LilvInstance, InstanceFree>;

    // Null when the plug-in cannot be instantiated.
    Instance instantiate();

    // The instrument's own state block, which the framework's LV2 client keeps in base64 as the
    // plug-in's "StateString" property, handed to the instance or taken from it through the
    // plug-in's state interface. The block taken is empty when the plug-in stored none.
    bool restoreBlock (LilvInstance& instance, const juce::MemoryBlock& block);
    juce::MemoryBlock savedBlock (LilvInstance& instance);

private:
    struct WorldFree
    {
        void operator() (LilvWorld* world) const { lilv_world_free (world); }
    };

    LV2_URID urid (const char* uri);
    const char* uriOf (LV2_URID id) const;

    // Mapped URIs keep their place, so the strings handed out by unmap stay valid.
    std::deque<std::string> uris;
    std::map<std::string, LV2_URID> ids;

    std::unique_ptr<LilvWorld, WorldFree> lilvWorld;
    const LilvPlugin* found = nullptr;
    LV2_URID stateStringKey = 0;

    LV2_URID_Map mapFeatureData;
    LV2_URID_Unmap unmapFeatureData;
    int32_t maxBlockLength;
    LV2_Options_Option options[2];
    LV2_Feature mapFeature, unmapFeature, optionsFeature, boundedBlockLengthFeature;
    const LV2_Feature* featureList[5];
};
