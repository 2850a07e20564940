#include "Quillmont/app/qt/App.h"
#include "Quillmont/input/GestureInput.h"
#include "Quillmont/shell/AppComposition.h"
#include "Quillmont/shell/CommandLine.h"
#include "platform/Services.h"
#include "platform/host/DescriptorLimit.h"
#include "platform/host/HostServices.h"
#include "platform/host/SessionBusCheck.h"
#include "platform/host/SingleInstance.h"
#include "platform/host/TerminationSignals.h"

#include <QApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Hands the command line to the instance that runs, and says so: the exit status.
int handOver(corvane::platform::host::SingleInstance& instance, const std::vector<std::string>& arguments) {
    QEventLoop loop;
    corvane::Status handed = corvane::Ok{};
    instance.handOver(arguments, [&](corvane::Status status) {
        handed = std::move(status);
        loop.quit();
    });
    loop.exec();
    if (!handed) {
        std::cerr << "corvane: Corvane is already running but did not take the command line ("
                  << handed.error().description << ")\n";
        return 1;
    }
    std::cout << "Corvane is already running; it shows its settings window.\n";
    return 0;
}

// Whether the session bus answered within its time; waits on the event loop.
bool sessionBusAnswers() {
    QEventLoop loop;
    bool answered = true;
    corvane::platform::host::checkSessionBus([&](bool given) {
        answered = given;
        loop.quit();
    });
    loop.exec();
    return answered;
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace corvane;
    // The command line is checked, and help answered, before Qt looks for a display: without one
    // Qt ends the process.
    const std::vector<std::string> given(argv, argv + argc);
    const auto checked = CommandLine::check(given);
    switch (checked.request) {
    case CommandLine::Request::help:
        std::cout << CommandLine::usage;
        return 0;
    case CommandLine::Request::version:
        std::cout << "corvane " CORVANE_VERSION "\n";
        return 0;
    case CommandLine::Request::mistake:
        std::cerr << "corvane: unknown option \"" << checked.offending << "\"\n" << CommandLine::usage;
        return 2;
    case CommandLine::Request::run:
        break;
    }
    if (!CommandLine::hasDisplay(given, [](const char* name) { return std::getenv(name); })) {
        std::cerr << CommandLine::displayNeeded;
        return 1;
    }

    // Every diagnostic line is written as soon as it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // A session bus that D-Bus clients would launch for want of one would outlive the program.
    const bool noSessionBus = platform::host::keepFromLaunchingSessionBus();

    QApplication application(argc, argv);
    // Qt applications are regular applications (shown in the Dock and task switcher) by default.
    std::vector<std::string> arguments;
    for (const QString& argument : application.arguments()) arguments.push_back(argument.toStdString());
    // Qt has taken its own options (such as -platform) out by now.
    if (auto rest = CommandLine::check(arguments); rest.request == CommandLine::Request::mistake) {
        std::cerr << "corvane: unknown option \"" << rest.offending << "\"\n" << CommandLine::usage;
        return 2;
    }

    // Before the instance's socket takes its first connection (the host services raise it too).
    (void)platform::host::raiseDescriptorLimit();

    // One instance per user and home: a second would save over the first one's files.
    std::optional<platform::host::SingleInstance> instance;
    if (auto runtime = platform::host::SingleInstance::runtimeFolder(); !runtime) {
        std::cout << "Corvane: runs without checking for another instance: " << runtime.error().description << '\n';
    } else {
        instance.emplace(*runtime, platform::LocalFiles::userHome());
        auto claimed = instance->claim();
        if (!claimed) {
            std::cout << "Corvane: runs without checking for another instance: " << claimed.error().description << '\n';
        } else if (*claimed == platform::host::SingleInstance::Claim::running) {
            return handOver(*instance, arguments);
        }
    }

    // Qt's accessibility bridge (from the first widget on), tray and menu bar use the session bus
    // without a bound: it has answered, or been given up on, before any widget is made.
    if (noSessionBus)
        std::cout << "Corvane: there is no session bus; accessibility, the tray and menus go without it\n";
    else if (!sessionBusAnswers())
        std::cout << "Corvane: the session bus does not answer; accessibility, the tray and menus go without it\n";

    platform::host::HostServices host;
    const platform::Services services = host.services();
    int status = 0;
    {
        // The program's parts; the gesture pipeline's frame callback is registered with every
        // trackpad once the devices start.
        AppComposition parts(services);
        App app(parts.context(arguments));
        if (instance)
            instance->onStartedAgain([&app](const std::vector<std::string>& again) { app.startedAgain(again); });
        // Ctrl+C and kill quit as the "Quit Corvane" command does, through the shutdown.
        platform::host::TerminationSignals termination([](int) { QCoreApplication::quit(); });
        // Launching has finished once the event loop runs.
        QTimer::singleShot(0, &app, [&app] { app.launch(); });
        status = application.exec();
        if (instance) instance->onStartedAgain(nullptr);
        // The delegate's shutdown has run (the application was about to quit); the trackpads
        // stop before the delegate and the pipeline state go.
        parts.input().shutdown();
    }
    return status;
}
