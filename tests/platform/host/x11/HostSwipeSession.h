#pragma once

#include "HostDesktop.h"

#include "Quillmont/replay/ReplaySession.h"
#include "platform/host/evdev/EvdevMultitouch.h"
#include "platform/host/x11/XTestEvents.h"
#include "support/EvdevRecordings.h"
#include "support/PipeTouchpads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

// The program on the host's road: its touchpad is a pipe that plays a recorded three-finger swipe
// through the evdev framework, its keys go to the X display through XTest, and every line it
// prints is kept. Services of a real desktop may stand in for the simulated ones.
class HostSwipeSession {
public:
    struct Options {
        std::string configuration;
        platform::Workspace* workspace = nullptr;
        platform::WindowServer* windowServer = nullptr;
        platform::InputMonitoring* inputMonitoring = nullptr;
        std::shared_ptr<platform::host::OwnKeyPosts> ownPosts = nullptr;
        platform::Accessibility* accessibility = nullptr;
        platform::Screens* screens = nullptr;
        platform::Pointer* pointer = nullptr;
        platform::WindowCapture* windowCapture = nullptr;
        platform::ScreenRecordingAccess* screenRecordingAccess = nullptr;
    };

    explicit HostSwipeSession(const Options& options)
        : recording_(loadEvdevRecording("i2c-three-finger-swipe-left.events")),
          events_([this](std::string_view line) { printed_.emplace_back(line); }) {
        recording_.device.node = "touchpad";
        pipes_.attach(recording_.device);
        framework_ = std::make_unique<platform::host::EvdevMultitouch>(pipes_);
        if (options.ownPosts) events_.setOwnPosts(options.ownPosts);
        auto session = ReplaySession::create(noRecording_,
                                             {.configuration = options.configuration,
                                              .multitouch = framework_.get(),
                                              .events = &events_,
                                              .workspace = options.workspace,
                                              .windowServer = options.windowServer,
                                              .accessibility = options.accessibility,
                                              .screens = options.screens,
                                              .pointer = options.pointer,
                                              .windowCapture = options.windowCapture,
                                              .screenRecordingAccess = options.screenRecordingAccess,
                                              .inputMonitoring = options.inputMonitoring},
                                             [this](std::string_view line) { printed_.emplace_back(line); });
        EXPECT_TRUE(session.ok());
        if (session.ok()) {
            session_ = std::move(session).value();
            session_->launch();
        }
    }

    // The program on an X display's desktop side: its workspace, window list, Accessibility,
    // screens, pointer, mouse watching and window pictures.
    static std::unique_ptr<HostSwipeSession> on(HostDesktop& desktop, const std::string& configuration = "{}") {
        auto host = std::make_unique<HostSwipeSession>(Options{
            .configuration = configuration,
            .workspace = &desktop.workspace(),
            .windowServer = &desktop.windowServer(),
            .inputMonitoring = &desktop.inputMonitoring(),
            .accessibility = &desktop.accessibility(),
            .screens = &desktop.screens(),
            .pointer = &desktop.pointer(),
            .windowCapture = &desktop.capture(),
            .screenRecordingAccess = &desktop.screenRecordingAccess(),
        });
        EXPECT_TRUE(host->ok());
        return host;
    }

    bool ok() const { return session_ != nullptr; }
    ReplaySession& session() { return *session_; }
    platform::host::XTestEvents& events() { return events_; }

    // Plays the swipe (once: the touchpad's pipe closes after it), waits until the framework has
    // handed its frames over, and runs the program on to its end.
    void swipe() {
        pipes_.write("touchpad", recording_.events);
        pipes_.close("touchpad");
        framework_->waitUntilIdle();
        EXPECT_TRUE(session_->run().ok());
    }

    long count(const std::string& line) const { return std::count(printed_.begin(), printed_.end(), line); }

private:
    platform::host::EventRecording recording_;
    PipeTouchpads pipes_;
    std::unique_ptr<platform::host::EvdevMultitouch> framework_;
    std::vector<std::string> printed_;
    platform::host::XTestEvents events_;
    Recording::TextSource noRecording_{""};
    std::unique_ptr<ReplaySession> session_;
};

} // namespace corvane
