// JUCE's host-driven event loop for plug-ins needs JUCE's X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "lv2/Lv2Layout.h"
#include "lv2/Lv2Plugin.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstring>

namespace orrelin::lv2
{
namespace
{
// The editor in the host's window. The editor works on the processor directly
// (instance access); what it changes reaches the host as port writes, so that
// the host shows, records and saves it like a change of its own.
class Lv2Ui : private juce::Component,
              private juce::ComponentListener,
              private juce::AudioProcessorParameter::Listener
{
public:
    // The editor may be null when the processor makes none, and every use below checks for that.
    // lastWritten starts as NaN for each port, and NaN equals nothing, so the first idle call
    // sends every value the plug-in reports as changed.
    Lv2Ui (Lv2Plugin& pluginIn, LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn, void* parent,
           const LV2UI_Resize* resizeIn, const LV2UI_Touch* touchIn, std::optional<float> scale)
        : plugin (pluginIn),
          write (writeIn),
          controller (controllerIn),
          resizeFeature (resizeIn),
          touchFeature (touchIn),
          scaleFactor (scale.value_or (1.0f)),
          editor (plugin.getProcessor().createEditorIfNeeded()),
          lastWritten ((size_t) plugin.getParameterPorts().size(), std::numeric_limits<float>::quiet_NaN())
    {
        setOpaque (true);
        if (editor != nullptr)
        {
            addAndMakeVisible (*editor);
            editor->setScaleFactor (scaleFactor);
            editor->addComponentListener (this);
        }
        // The window takes the editor's size in this component's coordinates, so a scale factor of
        // 2 on a 400 by 300 editor gives 800 by 600. The window is placed inside the host's parent
        // window before the host is asked for that size.
        const auto size = editorArea();
        setSize (size.getWidth(), size.getHeight());
        addToDesktop (0, parent);
        setVisible (true);
        requestResize();
        // Listening to every parameter is what brings gesture starts and ends to
        // parameterGestureChanged; the destructor removes the same listeners.
        for (int i = 0; i < plugin.getParameterPorts().size(); ++i)
            plugin.getParameterPorts().parameter (i).addListener (this);
    }

    // Listeners are removed before the editor goes, so no callback reaches a half-destroyed
    // object. The unique_ptr deletes the editor after this body, and eventLoop, declared first, is
    // destroyed last.
    ~Lv2Ui() override
    {
        for (int i = 0; i < plugin.getParameterPorts().size(); ++i)
            plugin.getParameterPorts().parameter (i).removeListener (this);
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            plugin.getProcessor().editorBeingDeleted (editor.get());
        }
    }

    juce::Component& window() noexcept { return *this; }

    // The host's idle call drives JUCE's events, and with them the editor; it is
    // also when the plug-in's own changes go to the host.
    void idle()
    {
        // Pending JUCE messages run here, on the thread the host calls idle from.
        eventLoop->processPendingEvents();
        reportChangesToHost();
    }

    // The flag stops resized() and the listener from turning the host's own size change into a new
    // resize request. Returning 0 tells the host the size was taken.
    int hostResized (int width, int height)
    {
        const juce::ScopedValueSetter<bool> scope (resizingForHost, true);
        setSize (width, height);
        return 0;
    }

    void setScale (float scale)
    {
        scaleFactor = scale;
        if (editor != nullptr)
            editor->setScaleFactor (scaleFactor);
        requestResize();
    }

private:
    // Port firstParameter + i carries parameter port i. A value is written only when it differs
    // from the last one sent, so a parameter that settles is sent once. Format 0 marks a plain
    // float, as LV2 control ports expect.
    void reportChangesToHost()
    {
        auto& ports = plugin.getParameterPorts();
        for (int i = 0; i < ports.size(); ++i)
        {
            const auto value = ports.valueChangedByPlugin (i);
            if (std::isnan (value) || value == lastWritten[(size_t) i])
                continue;
            lastWritten[(size_t) i] = value;
            write (controller, firstParameter + (std::uint32_t) i, sizeof (float), 0, &value);
        }
    }

    // Gestures come from the editor, on this thread; value changes may come from
    // the audio thread and are reported by idle() instead.
    void parameterValueChanged (int, float) override {}
    // Pending values are sent first, so the host records the current value before the touch starts
    // or ends. The loop goes on after a match, so each port bound to the same parameter is
    // touched.
    void parameterGestureChanged (int parameterIndex, bool starting) override
    {
        if (touchFeature == nullptr || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        auto& ports = plugin.getParameterPorts();
        for (int i = 0; i < ports.size(); ++i)
            if (ports.parameter (i).getParameterIndex() == parameterIndex)
            {
                reportChangesToHost();
                touchFeature->touch (touchFeature->handle, firstParameter + (std::uint32_t) i, starting);
            }
    }

    juce::Rectangle<int> editorArea() const
    {
        return editor != nullptr ? getLocalArea (editor.get(), editor->getLocalBounds()) : juce::Rectangle<int> {};
    }

    // The window's bounds are mapped back into the editor's unscaled space, so an 800 by 600
    // window at scale 2 asks the editor for 400 by 300. setBoundsConstrained lets the editor's own
    // limits adjust that.
    void resized() override
    {
        if (editor == nullptr)
            return;
        const juce::ScopedValueSetter<bool> scope (resizingForHost, true);
        const auto area = editor->getLocalArea (this, getLocalBounds());
        editor->setBoundsConstrained ({ area.getWidth(), area.getHeight() });
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && ! resizingForHost)
            requestResize();
    }

    // An empty area, as with no editor, changes nothing. Otherwise the host is told first, when it
    // offers resize, and the window follows either way.
    void requestResize()
    {
        const auto area = editorArea();
        if (area.isEmpty())
            return;
        if (resizeFeature != nullptr && resizeFeature->ui_resize != nullptr)
            resizeFeature->ui_resize (resizeFeature->handle, area.getWidth(), area.getHeight());
        setSize (area.getWidth(), area.getHeight());
    }

    juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
    Lv2Plugin& plugin;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* resizeFeature;
    const LV2UI_Touch* touchFeature;
    float scaleFactor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<float> lastWritten;
    bool resizingForHost = false;
};

// The option list ends at an entry whose key is 0. Only a Float of exactly four bytes that is
// positive and finite counts. Anything else, or a host without URID mapping, leaves the caller's
// default of 1.
std::optional<float> scaleFactorOption (const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    const auto* option = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
    if (map == nullptr)
        return std::nullopt;
    const auto key = map->map (map->handle, LV2_UI__scaleFactor);
    const auto floatType = map->map (map->handle, LV2_ATOM__Float);
    for (; option != nullptr && option->key != 0; ++option)
        if (option->key == key && option->type == floatType && option->size == sizeof (float) && option->value != nullptr)
            if (const auto scale = *static_cast<const float*> (option->value); scale > 0.0f && std::isfinite (scale))
                return scale;
    return std::nullopt;
}

Lv2Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

// The structs are static, so the pointers handed out stay valid for every instance. resize carries
// no handle because the host passes the UI handle itself to ui_resize. idle returns 0 to say the
// UI stays open.
const void* uiExtensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle ui) {
        uiOf (ui).idle();
        return 0;
    } };
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle ui, int width, int height) {
        return uiOf (ui).hostResized (width, height);
    } };
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    return nullptr;
}

// Without instance access, a parent window, a write function or a place for the widget there is
// nothing to embed, and a null handle tells the host that instantiation failed.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                            LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* plugin = static_cast<Lv2Plugin*> (const_cast<void*> (featureData (features, LV2_INSTANCE_ACCESS_URI)));
    auto* parent = const_cast<void*> (featureData (features, LV2_UI__parent));
    if (plugin == nullptr || parent == nullptr || write == nullptr || widget == nullptr)
        return nullptr;

    // Base classes are built before members, so this local keeps the shared loop alive from before
    // Lv2Ui's Component base exists until its own eventLoop member holds it.
    const juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
    auto* ui = new Lv2Ui (*plugin, write, controller, parent,
                          static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize)),
                          static_cast<const LV2UI_Touch*> (featureData (features, LV2_UI__touch)),
                          scaleFactorOption (features));
    *widget = ui->window().getWindowHandle();
    return ui;
}
} // namespace
} // namespace orrelin::lv2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index)
{
    // The string is static, so the pointer in the descriptor stays valid; only index 0 names a UI.
    static const std::string uri = orrelin::lv2::uiUri.toStdString();
    static const LV2UI_Descriptor descriptor {
        uri.c_str(),
        orrelin::lv2::instantiateUi,
        [] (LV2UI_Handle ui) {
            // Members are destroyed before base classes, so this local keeps the shared loop alive
            // until the Component base of the deleted UI is gone too.
            const juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
            delete static_cast<orrelin::lv2::Lv2Ui*> (ui);
        },
        [] (LV2UI_Handle, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {
            // The editor reads the processor itself; the host's echo of a port adds nothing.
        },
        orrelin::lv2::uiExtensionData
    };
    return index == 0 ? &descriptor : nullptr;
}
