#pragma once

#include "platform/host/wayland/SessionProgram.h"
#include "platform/host/wayland/WaylandSession.h"

#include "platform/host/dbus/AsyncBus.h"
#include "platform/host/wayland/KWinFakeInput.h"
#include "platform/host/wayland/WaylandConnection.h"
#include "platform/host/wayland/WaylandEvents.h"
#include "support/ProjectFiles.h"

#include <QTest>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// KWin answers within a few seconds even on a busy machine.
inline constexpr int kwinBound = 20000;

// A connection of the test's own to the session bus scripts/with-wayland made.
inline std::shared_ptr<platform::host::AsyncBus> kwinSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return std::make_shared<platform::host::AsyncBus>(std::string(address ? address : ""));
}

// The script as the build keeps it beside the program, else in the checkout.
inline std::filesystem::path kwinScript() {
#ifdef CORVANE_PROGRAM
    const auto built = std::filesystem::path(CORVANE_PROGRAM).parent_path() / "resources/kwin/corvane-windows.js";
    if (std::filesystem::exists(built)) return built;
#endif
    return projectFolder() / "resources/kwin/corvane-windows.js";
}

// The tests' client with a window KWin places, of this app id and title, once it is up; none when
// it does not come up. With `sizes` it says each size it is given.
inline std::unique_ptr<SessionProgram> windowedClient(const std::string& appId, const std::string& title,
                                                      bool sizes = false) {
    std::vector<std::string> arguments{CORVANE_WAYLAND_TEST_CLIENT, "--windowed", "--app-id", appId, "--title", title};
    if (sizes) arguments.emplace_back("--sizes");
    auto client = SessionProgram::start(arguments);
    if (client && !client->waitForLine("ready")) return nullptr;
    return client;
}

// Runs the Qt loop while reading a program's lines, until it printed `wanted` (among its lines
// from `from` on).
inline bool programPrinted(SessionProgram& program, const std::string& wanted, std::size_t from = 0,
                           int milliseconds = kwinBound) {
    return QTest::qWaitFor(
        [&] {
            program.nextLine(0.02);
            const auto& printed = program.printed();
            return std::find(printed.begin() + static_cast<std::ptrdiff_t>(std::min(from, printed.size())),
                             printed.end(), wanted) != printed.end();
        },
        milliseconds);
}

// A seat of the test's own through KWin's fake input (granted for the grant's length), whose
// keyboard `client` has once its first key came; none when KWin does not offer it.
inline std::unique_ptr<platform::host::WaylandEvents> kwinSeatFocusing(SessionProgram& client, std::string& why) {
    auto seat = std::make_unique<platform::host::WaylandEvents>(
        std::make_unique<platform::host::KWinFakeInput>(
            platform::host::WaylandConnection::open(why, std::nullopt, kwinAnswerSeconds)),
        nullptr);
    if (!seat->available()) return nullptr;
    tapKey(*seat, shiftKey);
    if (!programPrinted(client, "keyboard enter")) return nullptr;
    return seat;
}

// One action of a KGlobalAccel component and its shortcuts' Qt key codes.
struct ShortcutInfo {
    std::string action;
    std::vector<std::int32_t> keys;
};

// The actions KGlobalAccel keeps for a component; none when it does not answer.
inline std::optional<std::vector<ShortcutInfo>> componentShortcuts(platform::host::AsyncBus& bus,
                                                                   const std::string& component) {
    std::optional<std::vector<ShortcutInfo>> infos;
    bool answered = false;
    bus.call({"org.kde.kglobalaccel", "/component/" + component, "org.kde.kglobalaccel.Component", "allShortcutInfos"},
             nullptr, 5, [&](Result<sd_bus_message*> reply) {
                 answered = true;
                 if (!reply || sd_bus_message_enter_container(*reply, 'a', "(ssssssaiai)") < 0) return;
                 infos.emplace();
                 while (sd_bus_message_enter_container(*reply, 'r', "ssssssaiai") > 0) {
                     const char* action = nullptr;
                     sd_bus_message_read(*reply, "s", &action);
                     for (int skipped = 0; skipped < 5; ++skipped) sd_bus_message_skip(*reply, "s");
                     ShortcutInfo info{action ? action : "", {}};
                     sd_bus_message_enter_container(*reply, 'a', "i");
                     std::int32_t key = 0;
                     while (sd_bus_message_read(*reply, "i", &key) > 0) info.keys.push_back(key);
                     sd_bus_message_exit_container(*reply);
                     sd_bus_message_skip(*reply, "ai");
                     sd_bus_message_exit_container(*reply);
                     infos->push_back(std::move(info));
                 }
             });
    if (!QTest::qWaitFor([&] { return answered; }, kwinBound)) return std::nullopt;
    return infos;
}

} // namespace corvane::test
