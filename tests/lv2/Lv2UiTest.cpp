// The plug-in's editor as an LV2 UI in a host's window: what the editor changes
// reaches the host as port writes, with the gestures around them, and what the
// host itself sets is not echoed back.

#include "lv2/Lv2TestHost.h"
#include "support/XScreen.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

extern "C" const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index);

namespace
{
using namespace orrelin::lv2;
using namespace orrelin::test;

// What the host hears from the UI: port writes and touches, in order.
struct UiHost
{
    std::vector<std::pair<std::uint32_t, float>> writes;
    std::vector<std::pair<std::uint32_t, bool>> touches;

    static void write (LV2UI_Controller self, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                       const void* buffer)
    {
        ASSERT_EQ (size, sizeof (float));
        ASSERT_EQ (protocol, 0u);
        static_cast<UiHost*> (self)->writes.emplace_back (port, *static_cast<const float*> (buffer));
    }

    static void touch (LV2UI_Feature_Handle self, std::uint32_t port, bool grabbed)
    {
        static_cast<UiHost*> (self)->touches.emplace_back (port, grabbed);
    }
};

class HostedUi
{
public:
    HostedUi (HostedInstance& instance, UiHost& host)
        : descriptor (*lv2ui_descriptor (0)),
          parentWindow (800, 400)
    {
        instanceAccess = { LV2_INSTANCE_ACCESS_URI, &instance.plugin() };
        parent = { LV2_UI__parent, (void*) (std::uintptr_t) parentWindow.id() };
        touch = { &host, UiHost::touch };
        touchFeature = { LV2_UI__touch, &touch };
        const LV2_Feature* features[] { &instanceAccess, &parent, &touchFeature, nullptr };
        handle = descriptor.instantiate (&descriptor, pluginUri.toRawUTF8(), "", UiHost::write, &host, &widget, features);
        idle = static_cast<const LV2UI_Idle_Interface*> (descriptor.extension_data (LV2_UI__idleInterface));
    }

    ~HostedUi()
    {
        if (handle != nullptr)
            descriptor.cleanup (handle);
    }

    bool opened() const { return parentWindow.exists() && handle != nullptr && widget != nullptr && idle != nullptr; }
    void runIdle() { idle->idle (handle); }

private:
    const LV2UI_Descriptor& descriptor;
    HostWindow parentWindow;
    LV2_Feature instanceAccess {}, parent {}, touchFeature {};
    LV2UI_Touch touch {};
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
};

std::uint32_t portOf (HostedInstance& instance, const juce::String& id)
{
    return firstParameter + (std::uint32_t) instance.plugin().getParameterPorts().indexOf (id);
}

TEST (Lv2Ui, TheEditorsChangesReachTheHostAsPortWritesAndTheHostsAreNotEchoed)
{
    FakeHost host;
    HostedInstance instance (host);
    instance.run (64);
    UiHost uiHost;
    HostedUi ui (instance, uiHost);
    ASSERT_TRUE (ui.opened());
    ui.runIdle();
    EXPECT_TRUE (uiHost.writes.empty()) << "nothing changed yet, but the UI wrote port " << uiHost.writes[0].first;

    // A drag in the editor: a gesture around a change, on the UI's thread.
    auto& drive = instance.plugin().getParameterPorts().parameter (instance.plugin().getParameterPorts().indexOf ("drive"));
    drive.beginChangeGesture();
    drive.setValueNotifyingHost (drive.convertTo0to1 (60.0f));
    ui.runIdle();
    drive.endChangeGesture();
    ui.runIdle();
    const auto port = portOf (instance, "drive");
    ASSERT_EQ (uiHost.writes.size(), 1u);
    EXPECT_EQ (uiHost.writes[0].first, port);
    EXPECT_FLOAT_EQ (uiHost.writes[0].second, 60.0f);
    const std::vector<std::pair<std::uint32_t, bool>> gesture { { port, true }, { port, false } };
    EXPECT_EQ (uiHost.touches, gesture);

    // The host takes the write into its port, then automates another parameter:
    // nothing goes back.
    instance.control ("drive") = 60.0f;
    instance.control ("feedback") = 80.0f;
    instance.run (64);
    ui.runIdle();
    EXPECT_EQ (uiHost.writes.size(), 1u);
    EXPECT_FLOAT_EQ (instance.value ("feedback"), 80.0f);

    // A program chosen in the editor changes many parameters: each goes to the host.
    instance.processor().setCurrentProgram (2);
    ui.runIdle();
    EXPECT_GT (uiHost.writes.size(), 5u);
    EXPECT_TRUE (std::any_of (uiHost.writes.begin(), uiHost.writes.end(),
                              [&] (const auto& w) { return w.first == portOf (instance, "pitch_ratio") && w.second == 2.0f; }));
}
// A session of an earlier build restores values the host's ports never held:
// opening the editor hands them to the host, which then shows and saves them.
TEST (Lv2Ui, OpeningTheEditorGivesTheHostTheValuesOfARestoredEarlierState)
{
    FakeHost host;
    HostedInstance instance (host);
    instance.run (64);
    juce::MemoryBlock earlierState;
    {
        HostedInstance earlier (host);
        earlier.processor().setCurrentProgram (3);
        earlier.processor().getStateInformation (earlierState);
    }
    FakeStateStore store;
    const auto text = earlierState.toBase64Encoding();
    store.values[host.map (legacyStateKey.toStdString())] = { host.map (LV2_ATOM__String),
                                                              { text.toRawUTF8(), text.toRawUTF8() + text.length() + 1 } };
    ASSERT_EQ (instance.restore (store), LV2_STATE_SUCCESS);
    instance.run (64);

    UiHost uiHost;
    HostedUi ui (instance, uiHost);
    ASSERT_TRUE (ui.opened());
    ui.runIdle();
    EXPECT_TRUE (std::any_of (uiHost.writes.begin(), uiHost.writes.end(),
                              [&] (const auto& w) { return w.first == portOf (instance, "pitch_ratio") && w.second == 0.5f; }))
        << "program 4's octave down never reached the host";
}
} // namespace
